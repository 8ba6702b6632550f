"""Pupil separation against base angle: a sweep of the pyramid's base angle through the pupil
bench, the separation of opposite pupils on the detector as the module traces it, and the
thin-prism estimate beside it, drawn into sweep.png (and the numbers into sweep.csv).

    python3 sweep.py [OUTPUT_FOLDER] [--design FILE] [--f-number 40] [--glass N-BK7]
                     [--detector-pixels 400x400] [any option of tolix-preview pupils]

Each point is one run of the bench (tolix.pupils) with all four base angles of the pyramid
alike: on a design (a JSON the bench wrote: tolix-preview pupils --json, the page's "Save
design (JSON)"), or on the bench's defaults (a glass pyramid, apex first, at f/40, an 8 mm
pupil, a 100 mm camera lens) with a 400 × 400 detector of 24 µm pixels; the options given
win over both, each as tolix-preview pupils takes it (--help lists them). The shaded band is
where the four pupils neither overlap nor leave the detector. The thin-prism estimate is the
bench's own: the base angle a thin prism of (n - 1) times its angle needs to put the pupils
as far apart as the trace did.
"""

from __future__ import annotations

import argparse
import csv
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # into a file: no display needed
import matplotlib.pyplot as plt
import numpy as np

import tolix
from bench_options import USAGE, add_bench_options, bench_error, bench_options

ANGLES_DEG = np.round(np.arange(0.5, 5.01, 0.25), 2)


def sweep(angles_deg, design=None, **options) -> dict:
    """For each base angle: the traced separation of opposite pupils at the centre wavelength
    (pixels), the gap between their edges, whether every pupil lies wholly on the detector,
    and the thin-prism base angle for the traced separation."""
    separation, gap, on_detector, thin_prism = [], [], [], []
    for alpha in angles_deg:
        answer = tolix.pupils.run(design=design, angle_b=alpha, **options)  # the four facets' base angles
        s = answer["simulator"]["separation_px"]
        at_centre = list(answer["wavelengths_um"]).index(answer["centre_wavelength_um"])
        separation.append(s)
        gap.append(float(np.min(answer["separations"]["gap_px"][at_centre])))
        lost = answer["pupils"]["lost"]["off_detector"][at_centre]
        on_detector.append(bool(np.all(lost == 0)))
        thin_prism.append(tolix.pupils.solve(s, design=design, angle_b=alpha, **options)["base_angle"]["thin_prism_deg"])
    return {
        "base_angle_deg": np.asarray(angles_deg, dtype=float),
        "separation_px": np.array(separation),
        "smallest_gap_px": np.array(gap),
        "on_detector": np.array(on_detector),
        "thin_prism_deg": np.array(thin_prism),
    }


def draw(s: dict, options: dict, path: Path) -> None:
    alpha, sep, tp = s["base_angle_deg"], s["separation_px"], s["thin_prism_deg"]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 7.2), sharex=True,
                                      gridspec_kw={"height_ratios": [3, 1.3]}, constrained_layout=True)
    usable = (s["smallest_gap_px"] > 0) & s["on_detector"]
    if usable.any():
        for axis in (top, bottom):
            axis.axvspan(alpha[usable].min(), alpha[usable].max(), color="#e8f3e8", zorder=0,
                         label="pupils apart and on the detector" if axis is top else None)
    top.plot(alpha, sep, "o-", color="#1f5fa8", label="traced through the module")
    top.plot(tp, sep, "s--", color="#d2691e", mfc="none", label="thin-prism estimate, (n − 1)·α")
    top.set_ylabel("separation of opposite pupils (px)")
    width, height = options["detector_pixels"]
    glass = options["glass"] if options["glass_index"] is None else f"n = {options['glass_index']:g}"
    top.set_title(f"Pupil separation against base angle\n"
                  f"f/{options['f_number']:g}, {glass}, {options['centre']:.3g} µm, "
                  f"{width} × {height} px detector")
    top.grid(alpha=0.3)
    top.legend(loc="upper left")
    bottom.plot(alpha, (tp - alpha) * 3600.0, "o-", color="#d2691e")
    bottom.axhline(0.0, color="0.4", lw=0.8)
    bottom.set_xlabel("base angle α of every facet (°)")
    bottom.set_ylabel("thin-prism α − α (″)\nat the same separation")
    bottom.grid(alpha=0.3)
    fig.savefig(path, dpi=110)
    plt.close(fig)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0], usage=USAGE)
    parser.add_argument("output", nargs="?", default=".", type=Path, help="the folder for sweep.png and sweep.csv")
    # The base angles are what it sweeps: every other option of the bench, or a design.
    add_bench_options(parser, leave_out=tuple(f"angle_b{k}" for k in range(1, 5)))
    args = parser.parse_args()
    design, options = bench_options(args)
    if design is None:
        options = {"detector_pixels": (400, 400), **options}  # room for the largest angles
    try:
        used = tolix.pupils.run(design=design, **options)
    except (TypeError, ValueError) as e:
        bench_error(parser, e)
    s = sweep(ANGLES_DEG, design, **options)
    args.output.mkdir(parents=True, exist_ok=True)
    with open(args.output / "sweep.csv", "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(list(s))
        for row in zip(*s.values()):
            out.writerow([repr(v.item()) for v in row])
    draw(s, {**used["options"], "centre": used["centre_wavelength_um"]}, args.output / "sweep.png")
    print(f"{args.output / 'sweep.png'}: {len(ANGLES_DEG)} base angles, "
          f"{s['separation_px'][0]:.1f} to {s['separation_px'][-1]:.1f} px")


if __name__ == "__main__":
    main()
