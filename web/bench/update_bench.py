"""How long the web preview takes to show a new view after a change, in headless Chromium.

Moves the angle-b1 slider of the page step by step and reports the median times of the
page's own clock: to the new view in the page, and to the frame after it, and the module's
run with the picture. In the beam view (the default) each step is a new 101 x 101 beam:
10,201 traces through the module and the three panels. In the pupil view (--view pupils)
each step is the default bench: four pupils at five wavelengths, 41 rays across, the
response sweep, their tables and the panels; with --monte-carlo each step also runs the
default Monte Carlo (1,000 draws), which the page runs in its worker. A benchmark, not a test:
it checks nothing.

Usage: /usr/bin/python3 web/bench/update_bench.py [PAGE] [--view NAME] [--monte-carlo] [--steps N] [--query QUERY]
Run it on one core as `taskset -c 0 /usr/bin/python3 web/bench/update_bench.py`.
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import browser  # noqa: E402

# One change after the page has been idle for a moment (the last view painted, the worker's
# next instance made), as a designer's next move of a slider.
CHANGE_AND_WAIT = """
const [value, done] = [arguments[0], arguments[arguments.length - 1]];
setTimeout(() => {
  const hooks = window.tolixHooks;
  hooks.wait("frames", hooks.frames + 1).then(() => done(hooks.timings));
  const slider = document.getElementById("angle-b1-slider");
  slider.value = String(value);
  slider.dispatchEvent(new Event("input"));
}, 150);
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("page", nargs="?", default=os.path.join(here, "..", "..", "out", "web", "index.html"))
    p.add_argument("--steps", type=int, default=40)
    p.add_argument("--view", default="beam", choices=["beam", "pupils"])
    p.add_argument("--monte-carlo", action="store_true", help="the pupil view with its Monte Carlo, in the worker")
    p.add_argument("--query", default="", help="fields of the view, e.g. rays=101&beam=round")
    p.add_argument("--chromium-flag", action="append", default=[], help="passed on to Chromium")
    a = p.parse_args()
    # The slider's steps: a tenth of a degree about 8 on the beam's, a hundredth about 1.8 on
    # the pupils' (both well inside what each view draws).
    if a.monte_carlo:
        a.view = "pupils"
    start, step = (8.0, 0.1) if a.view == "beam" else (1.8, 0.01)
    view = "" if a.view == "beam" else "view=pupils" + ("&tolerance=1" if a.monte_carlo else "")
    query = "&".join(q for q in (view, a.query) if q)
    with browser.Browser(extra_flags=a.chromium_flag) as b:
        b.open_page(os.path.abspath(a.page), query)
        times = [b.driver.execute_async_script(CHANGE_AND_WAIT, round(start + step * i, 6)) for i in range(a.steps)]
    warm = times[5:] if len(times) > 10 else times
    median = lambda key: statistics.median(t[key] for t in warm)
    what = "the pupil view with its Monte Carlo in the worker" if a.monte_carlo else f"the {a.view} view"
    print(f"web preview update, {what} ({a.query or 'defaults'}), medians of {len(warm)} changes after warm-up:")
    print(f"  to the new view in the page   {median('updateMs'):7.1f} ms")
    print(f"  to the frame after it         {median('frameMs'):7.1f} ms  (laid out and painted)")
    print(f"  the module's run and picture  {median('workerMs'):7.1f} ms")


if __name__ == "__main__":
    main()
