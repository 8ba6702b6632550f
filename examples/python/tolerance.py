"""A tolerance study of a pyramid wavefront sensor: a Monte Carlo of polishing and alignment
errors through the pupil bench, how far each pupil lands from where it should (its
misregistration on the detector), drawn into tolerance.png (and the figures per pupil into
tolerance.csv).

    python3 tolerance.py [OUTPUT_FOLDER] [--design FILE] [--draws 2000] [--sigma-base-angle 30]
                         [--sigma-cross-tilt 30] [--sigma-focus 1] [--seed 1]
                         [any option of tolix-preview pupils]

Each draw gives every facet a base-angle error and a cross tilt (normal, standard
deviations in arcseconds) and moves the focus off the apex (normal in x and y, in
micrometres); the bench traces each pupil's centre ray at the centre wavelength and
compares its landing with the undisturbed one. The same seed gives the same draws on every
machine. The sensor is a design (a JSON the bench wrote: tolix-preview pupils --json, the
page's "Save design (JSON)"), or the bench's defaults (a glass pyramid of 2° base angles at
f/40 before a 240 × 240 detector of 24 µm pixels) with 2000 draws; the options given win
over both, each as tolix-preview pupils takes it (--help lists them).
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

COLOURS = ("#1f5fa8", "#d2691e", "#2e8b57", "#8b3a8b")  # facets 1 to 4


def study(design=None, **options) -> dict:
    """The bench's Monte Carlo, with each draw's misregistration length per pupil."""
    t = tolix.pupils.monte_carlo(design=design, **options)
    t["lengths_px"] = np.hypot(t["offsets_px"][..., 0], t["offsets_px"][..., 1])  # (4, draws)
    return t


def draw(t: dict, path: Path) -> None:
    offsets, lengths = t["offsets_px"], t["lengths_px"]
    fig, (scatter, histogram) = plt.subplots(1, 2, figsize=(11, 4.9), constrained_layout=True,
                                             gridspec_kw={"width_ratios": [1, 1.35]})
    reach = float(np.nanmax(np.abs(offsets))) * 1.08
    for k in range(4):
        scatter.plot(offsets[k, :, 0], offsets[k, :, 1], ".", ms=2.5, alpha=0.45, color=COLOURS[k],
                     label=f"pupil {k + 1}")
    scatter.set_xlim(-reach, reach)
    scatter.set_ylim(-reach, reach)
    scatter.set_aspect("equal")
    scatter.axhline(0, color="0.5", lw=0.6)
    scatter.axvline(0, color="0.5", lw=0.6)
    scatter.set_xlabel("misregistration along x (px)")
    scatter.set_ylabel("misregistration along y (px)")
    scatter.set_title("Where each pupil lands, per draw")
    scatter.legend(loc="upper right", markerscale=4, fontsize=8)
    scatter.grid(alpha=0.3)

    bins = np.linspace(0.0, float(np.nanmax(lengths)) * 1.02, 40)
    for k in range(4):
        histogram.hist(lengths[k][~np.isnan(lengths[k])], bins=bins, histtype="step", lw=1.6, color=COLOURS[k],
                       label=f"pupil {k + 1}: rms {t['pupils']['rms_px'][k]:.3f} px, "
                             f"95 % within {t['pupils']['p95_px'][k]:.3f} px")
        histogram.axvline(t["pupils"]["p95_px"][k], color=COLOURS[k], ls=":", lw=1.2)
    histogram.set_xlabel("misregistration of a pupil (px)")
    histogram.set_ylabel(f"draws (of {t['draws_done']})")
    histogram.set_title("How far each pupil lands from its place (dotted: 95th percentile)")
    histogram.legend(loc="upper right", fontsize=8)
    histogram.grid(alpha=0.3)
    fig.suptitle(f"Monte Carlo of polishing and alignment errors: {t['draws_done']} draws, σ base angle "
                 f"{t['sigma_base_angle_arcsec']:g}″, σ cross tilt {t['sigma_cross_tilt_arcsec']:g}″, "
                 f"σ focus {t['sigma_focus_um']:g} µm")
    fig.savefig(path, dpi=110)
    plt.close(fig)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0], usage=USAGE)
    parser.add_argument("output", nargs="?", default=".", type=Path, help="the folder for tolerance.png and .csv")
    # The Monte Carlo is what it runs: every other option of the bench, or a design.
    add_bench_options(parser, leave_out=("tolerance",))
    args = parser.parse_args()
    design, options = bench_options(args)
    if design is None:
        options = {"draws": 2000, **options}
    try:
        t = study(design, **options)
    except (TypeError, ValueError) as e:
        bench_error(parser, e)
    args.output.mkdir(parents=True, exist_ok=True)
    with open(args.output / "tolerance.csv", "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(["facet", "rms_px", "p95_px", "missing_draws", "draws"])
        for k in range(4):
            p = t["pupils"]
            out.writerow([k + 1, repr(float(p["rms_px"][k])), repr(float(p["p95_px"][k])),
                          int(p["missing_draws"][k]), t["draws_done"]])
    draw(t, args.output / "tolerance.png")
    worst = int(np.nanargmax(t["pupils"]["p95_px"]))
    print(f"{args.output / 'tolerance.png'}: {t['draws_done']} draws; 95 % of pupil {worst + 1}'s landings "
          f"within {t['pupils']['p95_px'][worst]:.3f} px")


if __name__ == "__main__":
    main()
