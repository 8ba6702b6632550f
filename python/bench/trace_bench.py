"""The package's speed, side by side with C++ in one run (scripts/bench.sh runs it; never a
test).

1. A million rays from Python, arrays in and out, against the same loop over the core in C++
   (libtolix_python_core_loop.so: one Trace request per ray through the core's request
   handler, inside the module's floating-point guard, the answers copied into arrays), each
   writing into arrays made once (the package's out=) and into new arrays made for the call
   (whose pages the system must first hand over). Target: at most 1.2 times the C++ loop
   whose arrays are made alike.
2. Rays a second from four Python threads at once, each tracing a million rays of its own,
   against one thread alone. Target: at least 3 times.
3. The pupil bench's default run (tolix.pupils.run()) and default Monte Carlo
   (tolix.pupils.monte_carlo(), 1,000 draws) against the same calls from C++
   (libtolix_python_pupils_loop.so: the view's defaults through its option table, then the
   bench), the same answers. No target: what the options' way through the table and the
   answer's dicts and arrays add.

Rounds are interleaved (each round runs every contender once, in turn, in a rotating order);
the ratios are the medians of each round's time over the same round's C++ loop, for the
figures of two runs on a shared machine differ by 20 % and more.

    python3 python/bench/trace_bench.py [--build build/native] [--rays 1000000] [--rounds 15] [--pupils-only]
"""

from __future__ import annotations

import argparse
import ctypes
import os
import statistics
import sys
import threading
import time
from pathlib import Path

import numpy as np

SOURCE = Path(__file__).resolve().parents[2]


def beam(n: int, seed: int):
    """Rays from below the apex towards +z, spread a little, over a 4 x 4 field."""
    rng = np.random.default_rng(seed)
    starts = np.column_stack([rng.uniform(-2, 2, n), rng.uniform(-2, 2, n), np.full(n, -5.0)])
    directions = rng.normal([0.0, 0.0, 1.0], 0.05, (n, 3))
    directions /= np.linalg.norm(directions, axis=1)[:, None]
    return starts, directions


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=SOURCE / "build" / "native")
    parser.add_argument("--rays", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--pupils-only", action="store_true", help="the pupil bench alone (3.)")
    args = parser.parse_args()

    sys.path.insert(0, str(args.build / "python"))
    import tolix

    core = ctypes.CDLL(str(args.build / "python" / "libtolix_python_core_loop.so"))
    loop = core.tolix_core_loop
    double_p = np.ctypeslib.ndpointer(np.float64, flags="C_CONTIGUOUS")
    loop.argtypes = [double_p, ctypes.c_double, ctypes.c_double, double_p, double_p, ctypes.c_size_t,
                     double_p, double_p, double_p, double_p, np.ctypeslib.ndpointer(np.int32, flags="C_CONTIGUOUS")]
    loop.restype = None

    if args.pupils_only:
        summary = []
        pupil_bench(args, tolix, summary)
        return 0

    n = args.rays
    pyramids = {
        "default": tolix.Pyramid(),
        "random": tolix.Pyramid(angles=[12.1, 9.7, 10.4, 11.2, 0.31, -0.22, 0.17, -0.41, 0.52, -0.13, 0.27, -0.36]),
    }
    starts, directions = beam(n, 1)
    cpp_out = [np.empty((n, 3)), np.empty((n, 3)), np.empty(n), np.empty((n, 3)), np.empty(n, np.int32)]
    reused = tolix.TraceResult.empty(n, with_result=True)

    print(f"tolix {tolix.__version__} for Python {sys.version.split()[0]}; {n} rays, {args.rounds} rounds,"
          f" {len(os.sched_getaffinity(0))} processors available")
    print(f"\n{'pyramid':8} {'contender':34} {'ns per ray':>10}  over C++ (arrays made alike)")
    summary = []
    for set_name, pyramid in pyramids.items():
        angles = np.array(pyramid.angles)
        def cpp_loop(out):
            loop(angles, 1.0, 1.5, starts, directions, n, *out)

        def new_cpp_arrays():
            return [np.empty((n, 3)), np.empty((n, 3)), np.empty(n), np.empty((n, 3)), np.empty(n, np.int32)]

        contenders = {
            "C++ loop, arrays made once": lambda: cpp_loop(cpp_out),
            "C++ loop, new arrays": lambda: cpp_loop(new_cpp_arrays()),
            "Python, out= arrays made once": lambda: pyramid.trace(starts, directions, fail_code=1, out=reused),
            "Python, new arrays": lambda: pyramid.trace(starts, directions, fail_code=1),
        }
        baseline_of = {
            "Python, out= arrays made once": "C++ loop, arrays made once",
            "Python, new arrays": "C++ loop, new arrays",
        }
        times = {name: [] for name in contenders}
        for round_number in range(args.rounds):
            order = list(contenders)
            order = order[round_number % len(order):] + order[:round_number % len(order)]
            for name in order:
                began = time.perf_counter()
                answers = contenders[name]()
                times[name].append(time.perf_counter() - began)
                del answers  # freed outside the time: a script keeps its answers
        # Each round's time over the same round's C++ loop: a change in the machine's load
        # between rounds cancels out.
        for name, seconds in times.items():
            base = times[baseline_of.get(name, "C++ loop, arrays made once")]
            ratio = statistics.median(t / b for t, b in zip(seconds, base))
            print(f"{set_name:8} {name:34} {statistics.median(seconds) / n * 1e9:10.1f}  {ratio:6.3f}")
            if name in baseline_of:
                summary.append((f"{set_name}: {name} over the {baseline_of[name]}", ratio, "at most 1.2", ratio <= 1.2))
        # The answers are the same: the package's loop is the C++ loop, plus facet and status.
        check = pyramid.trace(starts, directions, fail_code=1)
        hit = check.status == tolix.Status.HIT
        loop(angles, 1.0, 1.5, starts, directions, n, *cpp_out)
        assert np.array_equal(check.hit[hit], cpp_out[0][hit]) and np.array_equal(check.result, cpp_out[4])

    # Threads: each its own beam, its own answers' arrays (made once) and its own thread
    # generator, all started at once. The C++ loop on as many threads beside it (ctypes lets go
    # of the interpreter's lock for the call) says how far this machine's cores scale at all:
    # on a shared virtual machine four threads of plain C++ gain from 2.7 to 3.8 times.
    beams = [beam(n, 100 + t) for t in range(args.threads)]
    outs = [tolix.TraceResult.empty(n) for _ in range(args.threads)]
    cpp_outs = [[np.empty((n, 3)), np.empty((n, 3)), np.empty(n), np.empty((n, 3)), np.empty(n, np.int32)]
                for _ in range(args.threads)]
    pyramid = pyramids["random"]
    random_angles = np.array(pyramid.angles)
    tracers = {
        "Python": lambda t: pyramid.trace(*beams[t], out=outs[t]),
        "C++ loop": lambda t: loop(random_angles, 1.0, 1.5, *beams[t], n, *cpp_outs[t]),
    }

    def run_threads(trace, count: int) -> float:
        barrier = threading.Barrier(count + 1)

        def work(t):
            barrier.wait()
            trace(t)

        threads = [threading.Thread(target=work, args=(t,)) for t in range(count)]
        for t in threads:
            t.start()
        barrier.wait()
        began = time.perf_counter()
        for t in threads:
            t.join()
        return count * n / (time.perf_counter() - began)

    runs = [(who, count) for who in tracers for count in (1, args.threads)]
    rates = {run: [] for run in runs}
    for round_number in range(args.rounds):
        for who, count in runs[round_number % len(runs):] + runs[:round_number % len(runs)]:
            rates[(who, count)].append(run_threads(tracers[who], count))
    print(f"\nthreads  rays per second (random pyramid)")
    print(f"{'':7}  {'Python':>14}  {'C++ loop':>14}")
    for count in (1, args.threads):
        print(f"{count:7}  " + "  ".join(f"{statistics.median(rates[(who, count)]):14,.0f}" for who in tracers))
    for who in tracers:
        gain = statistics.median(rates[(who, args.threads)]) / statistics.median(rates[(who, 1)])
        if who == "Python":
            summary.append((f"{args.threads} Python threads over 1, rays per second", gain, "at least 3", gain >= 3))
        else:
            summary.append((f"{args.threads} threads of the C++ loop over 1 (the machine's own gain)", gain, "", True))

    pupil_bench(args, tolix, summary)

    print_summary(summary)
    return 0


def print_summary(summary) -> None:
    print("\nsummary")
    for what, ratio, target, met in summary:
        shown = f"(target {target}: {'met' if met else 'NOT met'})" if target else ""
        print(f"  {what:72} {ratio:5.2f}  {shown}")


def pupil_bench(args, tolix, summary) -> None:
    """3.: the bench's default run and default Monte Carlo, from Python and from C++, each
    round every contender once in a rotating order."""
    loop = ctypes.CDLL(str(args.build / "python" / "libtolix_python_pupils_loop.so")).tolix_pupils_default_run
    loop.argtypes = [ctypes.c_int, np.ctypeslib.ndpointer(np.float64, flags="C_CONTIGUOUS")]
    loop.restype = ctypes.c_double
    rms = np.empty(4)
    # The same answers: the separation of the default run, the Monte Carlo's misregistrations.
    assert loop(0, rms) == tolix.pupils.run()["simulator"]["separation_px"]
    loop(1, rms)
    assert np.array_equal(rms, tolix.pupils.monte_carlo()["pupils"]["rms_px"])
    pairs = {
        "default run": (lambda: loop(0, rms), lambda: tolix.pupils.run()),
        "default Monte Carlo": (lambda: loop(1, rms), lambda: tolix.pupils.monte_carlo()),
    }
    print(f"\n{'pupil bench':22} {'C++ ms':>8} {'Python ms':>10}  Python over C++")
    for name, (cpp, python) in pairs.items():
        rounds = args.rounds if name == "default run" else max(5, args.rounds // 2)
        times = {"C++": [], "Python": []}
        for round_number in range(rounds):
            order = [("C++", cpp), ("Python", python)]
            for who, work in order if round_number % 2 == 0 else order[::-1]:
                began = time.perf_counter()
                work()
                times[who].append(time.perf_counter() - began)
        ratio = statistics.median(p / c for p, c in zip(times["Python"], times["C++"]))
        print(f"{name:22} {statistics.median(times['C++']) * 1e3:8.2f} {statistics.median(times['Python']) * 1e3:10.2f}"
              f"  {ratio:6.3f}")
        summary.append((f"the pupil bench's {name}: Python over C++", ratio, "", True))
    if args.pupils_only:
        print_summary(summary)


if __name__ == "__main__":
    sys.exit(main())
