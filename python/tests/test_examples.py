"""examples/python/: the sweep and the tolerance study run as a reader runs them, into a
folder of their own, on the bench's defaults or on a design file with options over it, and
their pictures and numbers are the bench's answers."""

from __future__ import annotations

import csv
import math
import os
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np

import tolix

EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "python"


def run_example(name: str, out: Path, *arguments: str, check: bool = True) -> subprocess.CompletedProcess | str:
    environment = {**os.environ, "PYTHONPATH": str(Path(tolix.__file__).parents[1])}
    run = subprocess.run([sys.executable, str(EXAMPLES / name), str(out), *arguments], cwd=out.parent,
                         env=environment, check=check, capture_output=True, text=True)
    return run.stdout if check else run


def write_design(build_dir: Path, path: Path, *arguments: str) -> Path:
    """A design file as a designer saves one: tolix-preview pupils --json."""
    subprocess.run([str(build_dir / "tools" / "preview" / "tolix-preview"), "pupils", *arguments, "--json", str(path),
                    "-o", os.devnull], check=True, capture_output=True)
    return path


def png_size(path: Path) -> tuple[int, int]:
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", path
    return struct.unpack(">II", data[16:24])


def rows(path: Path) -> list[dict]:
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def test_the_sweep_draws_the_benchs_separations_and_the_thin_prism_estimate(tmp_path):
    out = tmp_path / "sweep"
    printed = run_example("sweep.py", out)
    width, height = png_size(out / "sweep.png")
    assert width >= 800 and height >= 700 and "19 base angles" in printed
    table = rows(out / "sweep.csv")
    alpha = np.array([float(r["base_angle_deg"]) for r in table])
    separation = np.array([float(r["separation_px"]) for r in table])
    assert alpha[0] == 0.5 and alpha[-1] == 5.0 and np.all(np.diff(separation) > 0)
    for r in (table[0], table[6], table[-1]):
        angles = {f"angle_b{k}": float(r["base_angle_deg"]) for k in range(1, 5)}
        answer = tolix.pupils.run(**angles, detector_pixels=(400, 400), separation=float(r["separation_px"]))
        assert float(r["separation_px"]) == answer["simulator"]["separation_px"]
        assert float(r["thin_prism_deg"]) == answer["solver"]["base_angle"]["thin_prism_deg"]
        # Four alike facets put the pupils on a square: neighbours 1/sqrt(2) of the opposite
        # separation apart, the gap between their edges that less one diameter.
        at = list(answer["wavelengths_um"]).index(answer["centre_wavelength_um"])
        diameter = answer["pupils"]["diameter_px"][at][0]
        assert math.isclose(float(r["smallest_gap_px"]), float(r["separation_px"]) / math.sqrt(2) - diameter,
                            rel_tol=1e-9, abs_tol=1e-9)
    # The thin-prism estimate holds for small angles and parts from the trace as they grow.
    error = np.array([float(r["thin_prism_deg"]) for r in table]) - alpha
    assert abs(error[0]) < 1e-4 and error[-1] > 10 * abs(error[0]) and np.all(np.diff(error) > 0)
    usable = [float(r["base_angle_deg"]) for r in table if float(r["smallest_gap_px"]) > 0 and r["on_detector"] == "True"]
    assert usable[0] == 2.0 and usable[-1] == 4.0


def test_the_tolerance_study_draws_the_monte_carlos_misregistrations(tmp_path):
    out = tmp_path / "tolerance"
    printed = run_example("tolerance.py", out, "--draws", "500", "--seed", "11", "--sigma-focus", "2")
    width, height = png_size(out / "tolerance.png")
    assert width >= 1000 and height >= 450 and "500 draws" in printed
    mc = tolix.pupils.monte_carlo(draws=500, seed=11, sigma_focus=2.0)
    lengths = np.hypot(mc["offsets_px"][..., 0], mc["offsets_px"][..., 1])
    for k, r in enumerate(rows(out / "tolerance.csv")):
        assert int(r["facet"]) == k + 1 and int(r["draws"]) == 500 and int(r["missing_draws"]) == 0
        assert float(r["rms_px"]) == mc["pupils"]["rms_px"][k]
        # The figures from the draws themselves: root mean square, 95th percentile by nearest rank.
        assert math.isclose(float(r["rms_px"]), math.sqrt(np.mean(lengths[k] ** 2)), rel_tol=1e-12)
        assert float(r["p95_px"]) == np.sort(lengths[k])[math.ceil(0.95 * 500) - 1]


def test_the_examples_run_on_a_design_file_with_options_over_it(build_dir, tmp_path):
    design = write_design(build_dir, tmp_path / "sensor.json", "--glass", "N-SF11", "--f-number", "30",
                          "--detector-pixels", "360x320", "--pupil-rays", "21", "--draws", "150", "--seed", "5")
    out = tmp_path / "sweep"
    run_example("sweep.py", out, "--design", str(design), "--band", "0.7:0.8:2")
    for r in rows(out / "sweep.csv")[::6]:
        alpha = float(r["base_angle_deg"])
        answer = tolix.pupils.run(design=design, band=(0.7, 0.8, 2), angle_b=alpha)
        assert answer["options"]["glass"] == "N-SF11" and answer["options"]["detector_pixels"] == (360, 320)
        assert float(r["separation_px"]) == answer["simulator"]["separation_px"]
    out = tmp_path / "tolerance"
    printed = run_example("tolerance.py", out, "--design", str(design), "--sigma-focus", "3")
    assert "150 draws" in printed
    mc = tolix.pupils.monte_carlo(glass="N-SF11", f_number=30, detector_pixels=(360, 320), pupil_rays=21, draws=150,
                                  seed=5, sigma_focus=3)
    assert [float(r["rms_px"]) for r in rows(out / "tolerance.csv")] == mc["pupils"]["rms_px"].tolist()


def test_the_examples_refuse_a_bad_option_or_design_by_name(build_dir, tmp_path):
    cases = [
        (("--f-number", "-1"), "sweep.py: error: --f-number: must be a positive number, not -1"),
        (("--band", "0.6:0.9"), "sweep.py: error: argument --band: must be MIN:MAX:STEPS with"),
        (("--glass", "BK7"), "sweep.py: error: argument --glass: invalid choice: 'BK7'"),
        (("--design", str(tmp_path / "none.json")), f"sweep.py: error: design: '{tmp_path / 'none.json'}': cannot read it"),
        (("--angle-b1", "3"), "sweep.py: error: unrecognized arguments: --angle-b1 3"),  # what it sweeps
    ]
    for arguments, said in cases:
        run = run_example("sweep.py", tmp_path / "out", *arguments, check=False)
        assert run.returncode == 2 and said in run.stderr, (arguments, run.stderr)
    assert not (tmp_path / "out").exists()
