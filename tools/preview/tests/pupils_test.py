"""tolix-preview pupils as a designer runs it: its JSON, CSV, table and picture, and its answers
to bad input.

Usage: pupils_test.py TOOL [unittest arguments, e.g. a test class name]

Expected values are worked out here from plain optics (Snell's law, the thin lens, the
Sellmeier formula), or read from the tool's own JSON where the question is whether its other
outputs say the same; never taken from an earlier run.
"""

import csv
import io
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

TOOL = None
SVG = "{http://www.w3.org/2000/svg}"
MODULE_PI = 3.141592654  # the module converts degrees with this pi
PAIRS = [(1, 3), (2, 4), (1, 2), (2, 3), (3, 4), (4, 1)]
N_BK7 = ((1.03961212, 0.231792344, 1.01046945), (0.00600069867, 0.0200179144, 103.560653))


def sellmeier(glass, wavelength_um):
    b, c = glass
    l2 = wavelength_um * wavelength_um
    return math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))


class Run:
    """One run of tolix-preview pupils in a fresh directory: its JSON, CSV, table and picture."""

    def __init__(self, *options):
        with tempfile.TemporaryDirectory() as folder:
            files = {name: os.path.join(folder, name) for name in ("p.svg", "p.json", "p.csv")}
            command = [TOOL, "pupils", *options, "-o", files["p.svg"], "--json", files["p.json"],
                       "--csv", files["p.csv"]]
            p = subprocess.run(command, capture_output=True, text=True, cwd=folder, timeout=300)
            if p.returncode != 0:
                raise AssertionError(f"{command} failed ({p.returncode}): {p.stderr}")
            self.stdout = p.stdout
            with open(files["p.json"], encoding="utf-8") as f:
                self.json = json.load(f)
            with open(files["p.csv"], encoding="utf-8", newline="") as f:
                self.csv = list(csv.DictReader(f))
            with open(files["p.svg"], encoding="utf-8") as f:
                self.svg_text = f.read()

    def pupil(self, facet, wavelength=None):
        for p in self.json["pupils"]:
            if p["facet"] == facet and (wavelength is None or p["wavelength_um"] == wavelength):
                return p
        raise KeyError((facet, wavelength))


def tables_of(stdout):
    """The printed tables: {title: [header, rows...]}, each row split at its column gaps."""
    tables = {}
    lines = stdout.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].endswith(":") and not lines[i].startswith(" ") and i + 1 < len(lines) \
                and lines[i + 1].startswith("   "):
            title = lines[i][:-1]
            rows = []
            i += 1
            while i < len(lines) and lines[i].startswith("   "):
                rows.append(re.split(r" {2,}", lines[i].strip()))
                i += 1
            tables[title] = rows
        else:
            i += 1
    return tables


class Json(unittest.TestCase):
    """The object scripts rely on: its fields, and numbers that agree with each other."""

    @classmethod
    def setUpClass(cls):
        cls.out = Run("--separation", "120", "--tolerance", "--draws", "40")

    def test_the_fields_scripts_rely_on(self):
        j = self.out.json
        for key in ("module", "options", "wavelengths_um", "pupils", "separations", "band_motion_px", "modulation",
                    "simulator", "solver", "tolerance", "warnings"):
            self.assertIn(key, j)
        self.assertEqual(j["module"], "tolix_v1.0")
        self.assertEqual(j["wavelengths_um"], [0.6, 0.675, 0.75, 0.825, 0.9])
        self.assertEqual(len(j["pupils"]), 20)
        for p in j["pupils"]:
            for key in ("facet", "wavelength_um", "centre_mm", "centroid_mm", "diameter_mm", "lost"):
                self.assertIn(key, p)
            self.assertEqual(len(p["centre_mm"]), 2)
            self.assertEqual(set(p["lost"]), {"missed", "totally_reflected", "off_detector", "other_facet"})
        self.assertEqual(len(j["separations"]), 30)
        self.assertEqual(len(j["band_motion_px"]), 4)
        self.assertEqual(len(j["modulation"]["shares"]), 4)
        self.assertEqual(len(j["modulation"]["sweep"]), 41)
        self.assertTrue(all(len(row) == 3 for row in j["modulation"]["sweep"]))
        self.assertEqual(j["modulation"]["sweep"][0][0], -2)
        self.assertEqual(j["modulation"]["sweep"][-1][0], 2)
        # Every option of the bench by the name the command line takes, as the run used it.
        self.assertEqual(j["options"]["separation"], 120)
        self.assertEqual(j["options"]["band"], [0.6, 0.9, 4])
        self.assertEqual(j["options"]["detector-pixels"], [240, 240])
        self.assertIsNone(j["options"]["glass-index"])
        self.assertIs(j["options"]["tolerance"], True)
        self.assertNotIn("output", j["options"])

    def test_solver_and_tolerance_only_where_asked(self):
        j = Run().json
        self.assertNotIn("solver", j)
        self.assertNotIn("tolerance", j)
        s = self.out.json["solver"]
        self.assertEqual(s["separation_px"], 120)
        self.assertTrue(s["base_angle"]["solved"])
        self.assertLess(abs(s["base_angle"]["separation_px"] - 120), 0.01)
        self.assertIsNone(s["glass_pair"])
        t = self.out.json["tolerance"]
        self.assertEqual((t["draws"], t["draws_done"], t["seed"]), (40, 40, 1))
        self.assertEqual([len(o) for o in t["offsets_px"]], [40] * 4)

    def test_the_derived_numbers_follow_from_the_pupils(self):
        j = self.out.json
        pixel = j["options"]["pixel"]
        for p in j["pupils"]:
            self.assertAlmostEqual(p["centre_px"][0], p["centre_mm"][0] / pixel, delta=1e-9)
            self.assertAlmostEqual(p["diameter_px"], p["diameter_mm"] / pixel, delta=1e-9)
        for s in j["separations"]:
            a, b = (self.out.pupil(f, s["wavelength_um"]) for f in s["facets"])
            d = math.dist(a["centre_mm"], b["centre_mm"])
            self.assertAlmostEqual(s["centre_mm"], d, delta=1e-12)
            self.assertAlmostEqual(s["gap_mm"], d - 0.5 * (a["diameter_mm"] + b["diameter_mm"]), delta=1e-12)
            self.assertEqual(s["opposite"], tuple(s["facets"]) in ((1, 3), (2, 4)))
        for facet in range(1, 5):
            centres = [p["centre_px"] for p in j["pupils"] if p["facet"] == facet]
            largest = max(math.dist(a, b) for a in centres for b in centres)
            self.assertAlmostEqual(j["band_motion_px"][facet - 1], largest, delta=1e-9)
        centre = [p for p in j["pupils"] if p["wavelength_um"] == 0.75]
        self.assertAlmostEqual(j["simulator"]["pupil_diameter_px"], sum(p["diameter_px"] for p in centre) / 4,
                               delta=1e-9)
        opposite = [s["centre_px"] for s in j["separations"] if s["wavelength_um"] == 0.75 and s["opposite"]]
        self.assertAlmostEqual(j["simulator"]["separation_px"], sum(opposite) / 2, delta=1e-9)
        self.assertEqual(j["simulator"]["modulation_lambda_over_d"], 3)

    def test_the_same_object_on_standard_output(self):
        p = subprocess.run([TOOL, "pupils", "--json", "-o", os.devnull], capture_output=True, text=True, check=True)
        on_stdout = json.loads(p.stdout)
        self.assertEqual(on_stdout["pupils"], Run().json["pupils"])
        p = subprocess.run([TOOL, "pupils", "--json", "-", "-o", os.devnull], capture_output=True, text=True,
                           check=True)
        self.assertEqual(json.loads(p.stdout)["simulator"], on_stdout["simulator"])


class ClosedForms(unittest.TestCase):
    """The command line's numbers against optics worked out by hand."""

    def prism_case(self, preset, alpha, n, *layout):
        # Flat first's beam comes through the entrance face, whose aberration moves each pupil's
        # aim some 1e-6 mm from the apex: a telecentric beam's centre rays run along the axis
        # wherever they are aimed.
        beam = ["--pupil-distance", "inf"] if preset == "flat-first" else []
        return Run("--preset", preset, "--glass-index", str(n), "--wavelength", "0.75", "--focus-offset", "1e-9",
                   "--pupil-rays", "3", "--detector-distance", "100", *beam, *layout,
                   *[a for k in range(1, 5) for a in (f"--angle-b{k}", str(alpha))])

    def test_the_check_case_lands_at_f_tan_of_the_snell_deviation(self):
        # 3.7 degrees, n = 1.45, both ways round; the detector at the lens's back focal plane.
        alpha = 3.7 / 180.0 * MODULE_PI
        n = 1.45
        cases = {
            # In through the tilted facet, out through the flat face: towards the facet's thick side.
            "apex-first": -math.asin(n * math.sin(alpha - math.asin(math.sin(alpha) / n))),
            # Inside the glass already, out through the tilted facet: away from the axis.
            "flat-first": math.asin(n * math.sin(alpha)) - alpha,
        }
        # Unturned each pupil on its facet's axis; in the square (the default) the same turned
        # by 45 degrees, facet k's at 45 + 90 (k - 1) degrees; turned by 30, at 30 + 90 (k - 1).
        for layout, turn in ((["--layout", "axes"], 0.0), ([], 45.0), (["--turn", "30"], 30.0)):
            for preset, deviation in cases.items():
                with self.subTest(preset=preset, layout=layout):
                    run = self.prism_case(preset, 3.7, n, *layout)
                    landing = 100.0 * math.tan(deviation)
                    for facet in range(1, 5):
                        a = math.radians(turn + 90.0 * (facet - 1))
                        got = run.pupil(facet)["centre_mm"]
                        self.assertAlmostEqual(got[0], landing * math.cos(a), delta=1e-8)
                        self.assertAlmostEqual(got[1], landing * math.sin(a), delta=1e-8)

    def test_the_detector_in_the_pupils_image_and_the_pupil_at_its_size(self):
        run = Run("--wavelength", "0.7")
        n = sellmeier(N_BK7, 0.7)
        # The pupil 320 mm before the apex in air, 5 mm of glass, 100 mm of air to the lens.
        u = 320.0 + 5.0 / n + 100.0
        v = 1.0 / (1.0 / 100.0 - 1.0 / u)
        layout = run.json["layout"]
        self.assertAlmostEqual(layout["detector_distance_mm"], v, delta=1e-9)
        self.assertAlmostEqual(layout["detector_z_mm"], 105.0 + v, delta=1e-9)
        self.assertAlmostEqual(layout["pupil_z_mm"], -320.0, delta=1e-12)
        for facet in range(1, 5):
            # The thin lens images the pupil at v/u of its size; the prism squeezes it a little.
            self.assertAlmostEqual(run.pupil(facet)["diameter_mm"], 8.0 * v / u, delta=2e-3)

    def test_the_modulation_radius_is_lambda_n_per_lambda_over_d(self):
        m = Run("--modulation", "2.5", "--f-number", "30", "--band", "0.5:0.9:2", "--layout", "axes").json["modulation"]
        self.assertAlmostEqual(m["radius_mm"], 2.5 * 0.7e-3 * 30, delta=1e-15)
        self.assertEqual(m["wavelength_um"], 0.7)
        # A perfect pyramid: four equal shares, Sx = (2/pi) asin(t / sqrt 2) up to t = sqrt 2.
        self.assertEqual(m["shares"], [0.25] * 4)
        self.assertAlmostEqual(m["slope_x"], math.sqrt(2) / math.pi, delta=1e-6)
        for tip, sx, sy in m["sweep"]:
            if abs(abs(tip) - math.sqrt(2)) > 0.05:
                expected = math.copysign(1.0, tip) if abs(tip) > math.sqrt(2) else 2 / math.pi * math.asin(tip / math.sqrt(2))
                self.assertAlmostEqual(sx, expected, delta=4 / 360)
            self.assertEqual(sy, 0)

    def test_the_squares_signals_set_the_left_pupils_against_the_right(self):
        # The ridges on the detector's axes: a tip t moves the circle across x = 0, and
        # Sx = (I1 + I4 - I2 - I3) / sum I = (2/pi) asin(t) up to t = 1, with slope 2/pi.
        j = Run("--modulation", "2.5", "--wavelength", "0.7").json
        m = j["modulation"]
        self.assertEqual(m["shares"], [0.25] * 4)
        self.assertAlmostEqual(m["slope_x"], 2 / math.pi, delta=1e-6)
        self.assertAlmostEqual(m["slope_y"], 2 / math.pi, delta=1e-6)
        for tip, sx, sy in m["sweep"]:
            if abs(abs(tip) - 1.0) > 0.05:
                expected = math.copysign(1.0, tip) if abs(tip) > 1.0 else 2 / math.pi * math.asin(tip)
                self.assertAlmostEqual(sx, expected, delta=4 / 360)
            self.assertAlmostEqual(sy, 0, delta=1e-12)
        # The +x facets (1 and 4) are the pupils on the left (-x), their weight +1 in Sx.
        places = j["sensor_layout"]["pupils"]
        for p in places:
            self.assertEqual(p["sx_weight"], 1 if p["facet"] in (1, 4) else -1)
            self.assertEqual(p["sy_weight"], 1 if p["facet"] in (1, 2) else -1)
            self.assertEqual(p["sx_weight"] > 0, self_centre(j, p["facet"])[0] < 0)

    def test_a_mirror_sends_the_pupils_to_the_minus_z_side(self):
        j = Run("--mirror").json
        self.assertEqual(j["layout"]["travel_after"], -1)
        self.assertLess(j["layout"]["detector_z_mm"], 0)
        # Thrown back outwards, each pupil on its facet's own side.
        self.assertGreater(self_centre(j, 1)[0], 0)
        self.assertGreater(self_centre(j, 2)[1], 0)


class TelescopeBeam(unittest.TestCase):
    """The telescope's beam comes through air for every stack: flat first's entrance face moves
    its focus by the glass's index at each wavelength, as the JSON, the CSV and the table say."""

    def test_flat_firsts_focus_at_each_wavelength_in_every_output(self):
        run = Run("--preset", "flat-first", "--thickness", "10")
        t = 10.0
        n_c = sellmeier(N_BK7, 0.75)
        j = run.json
        # Aimed in air where the glass's plate shift T (1 - 1/n) brings the focus onto the apex,
        # the pupil 320 mm (N D) before that aim.
        self.assertAlmostEqual(j["layout"]["aim_z_mm"], -t * (1.0 - 1.0 / n_c), delta=1e-13)
        self.assertAlmostEqual(j["layout"]["pupil_z_mm"], j["layout"]["aim_z_mm"] - 320.0, delta=1e-12)
        self.assertIs(j["layout"]["telecentric"], False)
        table = next(rows for title, rows in tables_of(run.stdout).items() if title.startswith("the beam's paraxial focus"))
        focus_lines = {row["wavelength_um"]: row["value"] for row in run.csv if row["section"] == "focus"}
        self.assertEqual(len(table), 1 + len(j["wavelengths_um"]))
        for w, wavelength in enumerate(j["wavelengths_um"]):
            n = sellmeier(N_BK7, wavelength)
            focus = j["focus_from_apex_mm"][w]
            self.assertAlmostEqual(focus, t * (1.0 - 1.0 / n) - t * (1.0 - 1.0 / n_c), delta=1e-13)
            self.assertEqual(float(focus_lines[repr(wavelength)]), focus)
            self.assertEqual(table[1 + w], [f"{wavelength:.3f}", f"{focus:.4f}".replace("-0.0000", "0.0000")])
        # The pupils as the thin lens images a pupil 320 mm before the apex in air's lengths and
        # 100 mm of air to the lens (1.1 counted the 320 mm as glass: 157.6 px).
        u = 320.0 + 100.0
        v = 1.0 / (1.0 / 100.0 - 1.0 / u)
        for facet in range(1, 5):
            self.assertAlmostEqual(run.pupil(facet, 0.75)["diameter_mm"], 8.0 * v / u, delta=2e-3)

    def test_a_beam_that_meets_the_pyramid_first_is_focused_on_the_apex(self):
        run = Run()
        self.assertEqual(run.json["focus_from_apex_mm"], [0, 0, 0, 0, 0])
        self.assertEqual(run.json["layout"]["aim_z_mm"], 0)
        self.assertFalse(any(title.startswith("the beam's paraxial focus") for title in tables_of(run.stdout)))

    def test_the_options_as_the_run_used_them_run_it_again(self):
        first = Run("--pupil-distance", "300", "--telescope-diameter", "39")
        self.assertEqual(first.json["options"]["pupil-diameter"], 7.5)  # P / N
        self.assertEqual(first.json["options"]["telescope-diameter"], 39)
        again = Run("--pupil-diameter", "7.5", "--pupil-distance", "300")
        self.assertEqual(again.json["pupils"], first.json["pupils"])
        telecentric = Run("--pupil-distance", "inf").json
        self.assertEqual((telecentric["options"]["pupil-distance"], telecentric["options"]["pupil-diameter"]),
                         ("inf", "inf"))
        self.assertIs(telecentric["layout"]["telecentric"], True)
        self.assertIsNone(telecentric["layout"]["pupil_z_mm"])
        self.assertEqual(telecentric["layout"]["detector_distance_mm"], 100)


def self_centre(j, facet):
    return next(p["centre_mm"] for p in j["pupils"] if p["facet"] == facet)


class BadInput(unittest.TestCase):
    """A value the bench cannot work with: one line naming the option, exit code 2, no file."""

    cases = [
        (["--f-number", "0"], "f-number", "must be a positive number"),
        (["--f-number", "-40"], "f-number", "must be a positive number"),
        (["--pupil-diameter", "0"], "pupil-diameter", "positive number of millimetres"),
        (["--pixel", "-0.024"], "pixel", "positive number of millimetres"),
        (["--wavelength", "0.25"], "wavelength", "0.25 µm lies outside the range of N-BK7"),
        (["--band", "0.6:2.6:4"], "band", "outside the range of N-BK7"),
        (["--band", "0.6:0.9"], "band", "must be MIN:MAX:STEPS"),
        (["--band", "0.9:0.6:4"], "band", "lies below its start"),
        (["--thickness", "-5"], "thickness", "positive number of millimetres"),
        (["--preset", "two-glasses", "--second-thickness", "0"], "second-thickness", "positive number"),
        (["--draws", "100001"], "draws", "from 1 to 100000"),
        (["--detector-pixels", "240"], "detector-pixels", "must be WIDTHxHEIGHT"),
        (["--detector-pixels", "240x0"], "detector-pixels", "HEIGHT must be a whole number from 1 to 100000"),
        (["--glass", "BK7"], "glass", "must be N-BK7, fused-silica, CaF2, N-SF11, N-F2, N-PSK53 or N-PSK53A"),
        (["--layout", "diamond"], "layout", "must be square or axes, not 'diamond'"),
        (["--turn", "400"], "turn", "must be a number from -360 to 360 degrees"),
        (["--turn", "nan"], "turn", "must be a number from -360 to 360 degrees"),
        (["--glass-sellmeier", "1,0.2,1,0.006,0.02"], "glass-sellmeier", "must be B1,B2,B3,C1,C2,C3"),
        (["--glass-sellmeier", "1,0.2,1,0.006,x,103"], "glass-sellmeier", "C2: not a number: 'x'"),
        (["--glass-sellmeier", "1,0.2,1,0.006,0.02,103"], "glass-sellmeier", "give glass-range MIN:MAX"),
        (["--glass-range", "0.3:2.5"], "glass-range", "give glass-sellmeier too"),
        (["--glass-sellmeier", "1,0.2,1,0.006,0.02,103", "--glass-range", "2.5:0.3"], "glass-range",
         "lies below its start"),
        (["--glass-sellmeier", "1,0.2,1,0.006,0.02,103", "--glass-range", "0.7:2.5"], "band",
         "0.6 µm lies outside the range of glass-sellmeier, 0.7 to 2.5 µm"),
        (["--glass-sellmeier", "-3,0,0,0,0,0", "--glass-range", "0.3:2.5"], "glass-sellmeier",
         "its fit gives no real index at 0.6 µm: n² = -2"),
        (["--glass-sellmeier", "1,0.2,1,0.006,0.02,103", "--glass-range", "0.3:2.5", "--glass-index", "1.5"],
         "glass-sellmeier", "not together with glass-index"),
        (["--preset", "two-glasses", "--glass-b-range", "0.3:2.5"], "glass-b-range", "give glass-b-sellmeier too"),
        (["--lens-focal-length", "500"], "lens-focal-length", "no real image"),
        (["--preset", "two-glasses", "--mirror"], "mirror", "take apex-first or flat-first"),
        (["--panel", "tolerance"], "panel", "add tolerance"),
        (["--json", "-", "--csv", "-"], "csv", "already goes to standard output"),
        (["--angle-db2", "nan"], "angle-db2", "finite number of degrees"),
        (["--modulation", "0"], "modulation", "must be a positive number of λ/D, not 0"),
        (["--pupil-distance", "0"], "pupil-distance", "must be a positive number of millimetres, or inf, not 0"),
        (["--pupil-distance=-inf"], "pupil-distance", "must be a positive number of millimetres, or inf"),
        (["--pupil-distance", "300", "--pupil-diameter", "8"], "pupil-distance",
         "not together with pupil-diameter, which it sets itself"),
        (["--preset", "flat-first", "--pupil-distance", "2"], "pupil-distance", "behind the first surface at z = -5"),
        (["--pupil-diameter", "nan"], "pupil-diameter", "must be a positive number of millimetres, or inf"),
        (["--telescope-diameter", "0"], "telescope-diameter", "must be a positive number of metres, not 0"),
        (["--separation", "120", "--gap", "4"], "gap", "separation and gap both fix the distance between the pupils"),
        (["--apply"], "apply", "nothing to apply"),
        (["--pupil-pixels", "56", "--detector-distance", "120"], "pupil-pixels", "leave detector-distance empty"),
        (["--pupil-pixels", "300"], "pupil-pixels", "cannot fit the detector's 240 × 240 pixels"),
        (["--pupil-pixels", "100", "--neighbour-separation", "150"], "neighbour-separation",
         "span at least 250 px each way"),
        (["--pupil-pixels", "56", "--gap", "-60"], "gap", "take a gap above -56 px"),
        (["--gap", "nan"], "gap", "must be a finite number of pixels"),
        (["--pupil-pixels", "0"], "pupil-pixels", "must be a positive number of pixels"),
    ]

    def test_each_bad_value_names_its_option(self):
        for options, option, why in self.cases:
            with self.subTest(options=options):
                with tempfile.TemporaryDirectory() as folder:
                    p = subprocess.run([TOOL, "pupils", *options], capture_output=True, text=True, cwd=folder,
                                       timeout=60)
                    self.assertEqual(p.returncode, 2, p.stderr)
                    lines = p.stderr.splitlines()
                    self.assertEqual(len(lines), 1, p.stderr)
                    self.assertTrue(lines[0].startswith(f"tolix-preview: --{option}: "), lines[0])
                    self.assertIn(why, lines[0])
                    self.assertEqual(p.stdout, "")
                    self.assertEqual(os.listdir(folder), [], "nothing written")

    def test_the_beam_views_options_are_not_the_pupils(self):
        p = subprocess.run([TOOL, "pupils", "--rays", "5"], capture_output=True, text=True)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--rays", p.stderr)


class Solvers(unittest.TestCase):
    """A design solved for a pupil's size and a gap, applied: every output is the solved
    design's, and the JSON's options are its values."""

    @classmethod
    def setUpClass(cls):
        cls.out = Run("--pupil-pixels", "56", "--gap", "4", "--detector-pixels", "200x200", "--apply")

    def test_the_answers_are_the_solved_designs(self):
        j = self.out.json
        s = j["solver"]
        self.assertTrue(s["applied"])
        self.assertEqual((s["target"], s["target_px"], s["pupil_px"]), ("gap", 4, 56))
        self.assertIsNone(s["separation_px"])
        self.assertTrue(s["focal_length"]["solved"])
        # The base angle is solved on the solved focal length.
        self.assertEqual(s["angles_focal_length_mm"], s["focal_length"]["focal_length_mm"])
        solved = s["solved"]
        self.assertEqual(sorted(solved), ["angle-b1", "angle-b2", "angle-b3", "angle-b4", "lens-focal-length"])
        self.assertEqual(solved["lens-focal-length"], s["focal_length"]["focal_length_mm"])
        self.assertEqual(solved["angle-b3"], s["base_angle"]["base_angle_deg"])
        # The options are the solved design's, a design of its own: apply cleared, the aims kept.
        for option, value in solved.items():
            self.assertEqual(j["options"][option], value)
        self.assertIs(j["options"]["apply"], False)
        self.assertEqual((j["options"]["pupil-pixels"], j["options"]["gap"]), (56, 4))
        # Its pupils are what was asked, as the separations define the gap.
        centre = [p for p in j["pupils"] if p["wavelength_um"] == 0.75]
        self.assertAlmostEqual(sum(p["diameter_px"] for p in centre) / 4, 56, delta=0.01)
        gaps = [p["gap_px"] for p in j["separations"] if p["wavelength_um"] == 0.75 and not p["opposite"]]
        self.assertEqual(len(gaps), 4)
        self.assertAlmostEqual(sum(gaps) / 4, 4, delta=0.01)
        self.assertTrue(s["fit"]["fits"])

    def test_the_table_and_the_csv_say_what_was_solved_and_applied(self):
        tables = tables_of(self.out.stdout)
        design = next(rows for title, rows in tables.items() if title.startswith("solved design, applied"))
        self.assertEqual(design[0], ["option", "given", "solved"])
        solved = self.out.json["solver"]["solved"]
        self.assertEqual({row[0]: float(row[2]) for row in design[1:]}, solved)
        self.assertEqual(design[1][:2], ["lens-focal-length", "100"])
        focal = next(rows for title, rows in tables.items() if "lens focal length for pupils 56 px" in title)
        self.assertEqual(focal[1][0], "lens focal length")
        self.assertTrue(any("gap of 4 px" in title and "on the solved focal length" in title for title in tables))
        by = {(r["section"], r["quantity"]): r["value"] for r in self.out.csv}
        for option, value in solved.items():
            self.assertEqual(float(by[("solved", option)]), value)
        self.assertEqual(float(by[("solver", "gap_asked_px")]), 4)
        self.assertEqual(float(by[("solver", "applied")]), 1)
        self.assertIn(f"--lens-focal-length {solved['lens-focal-length']}", self.out.svg_text)

    def test_a_solved_design_too_large_for_the_detector_is_warned_of_with_its_numbers(self):
        asked = ["--pupil-pixels", "56", "--neighbour-separation", "60", "--detector-pixels", "120x120",
                 "--wavelength", "0.842", "--glass", "N-SF11"]
        # In the square the four fit: 56 + 60 pixels of the 120 across, and no word of it.
        square = Run(*asked).json
        self.assertTrue(square["solver"]["fit"]["fits"])
        self.assertAlmostEqual(square["solver"]["fit"]["span_px"][0], 56 + 60, delta=0.02)
        self.assertFalse(any(w["kind"] == "design-beyond-detector" for w in square["warnings"]))
        # On the axes the same pupils make a diamond, too wide for the detector: warned of with its numbers.
        out = Run(*asked, "--layout", "axes")
        fit = out.json["solver"]["fit"]
        warning = next(w for w in out.json["warnings"] if w["kind"] == "design-beyond-detector")
        self.assertEqual(warning["span_px"], fit["span_px"])
        self.assertEqual(warning["detector_px"], [120, 120])
        self.assertIn("(detector-pixels)", warning["text"])
        self.assertIn(f"span {fit['span_px'][0]:.2f} × {fit['span_px'][1]:.2f} px", warning["text"])
        self.assertIn(warning["text"], out.stdout)
        # The pupils and their neighbours' distance as asked; the span as the layout puts them.
        self.assertAlmostEqual(fit["pupil_px"], 56, delta=0.01)
        self.assertAlmostEqual(fit["gap_px"], 4, delta=0.02)
        self.assertFalse(fit["fits"])


def run_in(folder, *arguments):
    return subprocess.run([TOOL, "pupils", *arguments], capture_output=True, text=True, cwd=folder, timeout=300)


class Design(unittest.TestCase):
    """--design FILE: a JSON the bench wrote, its options given again in the place of --design."""

    designs = [
        ["--preset", "two-glasses", "--separation", "150", "--glass-b-index", "1.7", "--band", "0.65:0.85:3",
         "--second-angle-db2", "0.0125", "--detector-pixels", "300x280", "--pixel", "0.013", "--seed", "100000"],
        ["--mirror", "--wavelength", "0.7", "--tolerance", "--draws", "30", "--seed", "4294967295",
         "--angle-dt3", "-0.1", "--f-number", "33.333333333333336", "--lens-distance", "90.5"],
        # A pupil's distance with the diameter it sets, and a telescope's beam ("inf" in the JSON).
        ["--preset", "flat-first", "--pupil-distance", "450", "--f-number", "30", "--telescope-diameter", "39"],
        ["--preset", "flat-first", "--mirror", "--pupil-distance", "inf", "--wavelength", "0.8"],
    ]

    def test_a_design_read_back_writes_the_same_json_byte_for_byte(self):
        for options in self.designs:
            with self.subTest(options=options), tempfile.TemporaryDirectory() as folder:
                first = run_in(folder, *options, "--json", "a.json", "-o", "a.svg")
                self.assertEqual(first.returncode, 0, first.stderr)
                again = run_in(folder, "--design", "a.json", "--json", "b.json", "-o", "b.svg")
                self.assertEqual(again.returncode, 0, again.stderr)
                for a, b in (("a.json", "b.json"), ("a.svg", "b.svg")):
                    with open(os.path.join(folder, a), "rb") as f, open(os.path.join(folder, b), "rb") as g:
                        self.assertEqual(f.read(), g.read(), a)
                self.assertEqual(first.stdout.replace("a.", "b."), again.stdout)
                self.assertNotIn("holds no", again.stdout)

    def test_options_after_it_win_and_the_files_override_those_before_it(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(run_in(folder, "--f-number", "30", "--pupil-rays", "21", "--json", "d.json",
                                    "-o", os.devnull).returncode, 0)
            # A design of an earlier version, without the pupil's rays: they keep what is given.
            with open(os.path.join(folder, "d.json"), encoding="utf-8") as f:
                design = json.load(f)
            del design["options"]["pupil-rays"]
            with open(os.path.join(folder, "old.json"), "w", encoding="utf-8") as f:
                json.dump(design, f)

            def used(*arguments):
                p = run_in(folder, *arguments, "--json", "-", "-o", os.devnull)
                self.assertEqual(p.returncode, 0, p.stderr)
                return json.loads(p.stdout)["options"], p.stderr

            options, _ = used("--f-number", "20", "--design", "d.json")
            self.assertEqual(options["f-number"], 30)
            options, _ = used("--design", "d.json", "--f-number", "20")
            self.assertEqual(options["f-number"], 20)
            options, _ = used("--pupil-rays", "11", "--design", "old.json")
            self.assertEqual((options["f-number"], options["pupil-rays"]), (30, 11))
            options, note = used("--design", "old.json")
            self.assertEqual(options["pupil-rays"], 41)
            self.assertEqual(note, "tolix-preview: design 'old.json' holds no --pupil-rays: it keeps its default\n")
            # The printed report says it in one line of its own.
            p = run_in(folder, "--design", "old.json", "-o", os.devnull)
            self.assertIn("\ndesign 'old.json' holds no --pupil-rays: it keeps its default\n", p.stdout)
            # A value the file's version refuses, given again after it, is the one used.
            design["options"]["f-number"] = 0
            with open(os.path.join(folder, "bad.json"), "w", encoding="utf-8") as f:
                json.dump(design, f)
            options, _ = used("--design", "bad.json", "--f-number", "25")
            self.assertEqual(options["f-number"], 25)

    bad_designs = [
        # (file name, its text or None for none, what stderr says after "tolix-preview: ")
        ("missing.json", None, "--design 'missing.json': cannot read it: No such file or directory"),
        ("folder", "folder", "--design 'folder': cannot read it: Is a directory"),
        ("broken.json", '{"options": {"f-number": 30,\n  "band": [0.6, 0.9, 4],\n}}',
         "--design 'broken.json': not JSON: line 3, column 1: a member's name in double quotes expected, found '}'"),
        ("nan.json", '{"options": {"f-number": NaN}}',
         "--design 'nan.json': not JSON: line 1, column 26: a value expected, found 'N'"),
        ("list.json", "[1, 2]",
         "--design 'list.json': not a design: the JSON is an array, not an object with the options in \"options\""),
        ("answers.json", '{"pupils": []}',
         "--design 'answers.json': not a design: no \"options\" object (the pupils view's JSON holds one)"),
        ("typo.json", '{"options": {"f-number": 30,\n "lens-focal-lenght": 80}}',
         "--design 'typo.json': the design names \"lens-focal-lenght\" (line 2), which is no option of the pupils "
         "view: did you mean \"lens-focal-length\"?"),
        ("output.json", '{"options": {"csv": "/tmp/rays.csv"}}',
         "--design 'output.json': the design names \"csv\" (line 1), which a design does not hold"),
        ("zero.json", '{"options": {"f-number": 0}}',
         "--f-number: must be a positive number, not 0 (from --design 'zero.json')"),
        ("text.json", '{"options": {"detector-pixels": "240x240"}}',
         "--detector-pixels: must be an array of 2 numbers [WIDTH, HEIGHT], not a string (from --design 'text.json')"),
        ("glass.json", '{"options": {"glass": "BK7"}}',
         "--glass: must be N-BK7, fused-silica, CaF2, N-SF11, N-F2, N-PSK53 or N-PSK53A, not 'BK7' (from --design 'glass.json')"),
        # 1.1's JSON of flat first, whose F-number was the beam's inside the glass: no pupil-distance.
        ("flat-first-1.1.json", '{"options": {"preset": "flat-first", "f-number": 40, "pupil-diameter": 8}}',
         "--design 'flat-first-1.1.json': a flat-first design written before the telescope's beam was taken in air "
         "(it holds no pupil-distance): its f-number and pupil-diameter were the beam's inside the glass"),
        ("distance-text.json", '{"options": {"pupil-distance": "infinity"}}',
         "--pupil-distance: must be a positive number of millimetres, or inf (or null), not a string"),
    ]

    def test_a_bad_design_is_refused_naming_design_and_nothing_is_written(self):
        for name, text, said in self.bad_designs:
            with self.subTest(design=name), tempfile.TemporaryDirectory() as folder:
                if text == "folder":
                    os.mkdir(os.path.join(folder, name))
                elif text is not None:
                    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                        f.write(text)
                before = sorted(os.listdir(folder))
                p = run_in(folder, "--design", name, "--json", "out.json", "--csv", "out.csv")
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertEqual(p.stderr.splitlines(), [p.stderr.rstrip("\n")], "one line")
                self.assertTrue(p.stderr.startswith("tolix-preview: " + said), p.stderr)
                self.assertIn("--design", p.stderr)
                self.assertEqual(p.stdout, "")
                self.assertEqual(sorted(os.listdir(folder)), before, "nothing written")

    def test_a_flat_first_design_of_1_1_is_taken_once_it_holds_a_pupil_distance(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "marked.json"), "w", encoding="utf-8") as f:
                f.write('{"options": {"preset": "flat-first", "f-number": 40, "pupil-distance": null}}')
            p = run_in(folder, "--design", "marked.json", "--json", "-", "-o", os.devnull)
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertEqual(json.loads(p.stdout)["options"]["preset"], "flat-first")

    def test_the_design_is_an_option_of_the_pupil_view_alone(self):
        p = subprocess.run([TOOL, "--design", "d.json"], capture_output=True, text=True)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--design is an option of the pupils view", p.stderr)
        p = subprocess.run([TOOL, "pupils", "--desing", "d.json"], capture_output=True, text=True)
        self.assertIn("did you mean --design?", p.stderr)
        p = subprocess.run([TOOL, "pupils", "--help"], capture_output=True, text=True, check=True)
        self.assertRegex(p.stdout, r"--design FILE +the options of a JSON this view wrote")
        self.assertIn("options after it win over the file's, the file's override those before it", p.stdout)


class Help(unittest.TestCase):
    def test_every_option_is_in_the_help_and_in_pupils_md(self):
        p = subprocess.run([TOOL, "pupils", "--help"], capture_output=True, text=True, check=True)
        options = set(re.findall(r"^\s+(?:-\w,)?--([a-z0-9-]+)", p.stdout, re.M)) - {"help"}
        self.assertIn("separation", options)
        self.assertIn("second-angle-dt4", options)
        self.assertRegex(p.stdout, r"--band MIN:MAX:STEPS[^\n]*\[default: 0\.6:0\.9:4\]")
        self.assertRegex(p.stdout, r"--detector-pixels WIDTHxHEIGHT[^\n]*\[default: 240x240\]")
        doc = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs",
                                "pupils.md"), encoding="utf-8").read()
        for option in options:
            # A numbered option is listed with its first and last: `angle-b1` … `angle-b4`.
            mentioned = re.escape(option) if not option[-1].isdigit() else re.escape(option[:-1]) + r"\d"
            self.assertRegex(doc, r"`" + mentioned + r"`", f"docs/pupils.md does not list {option}")


class Outputs(unittest.TestCase):
    """The table, the CSV and the picture say what the JSON says."""

    @classmethod
    def setUpClass(cls):
        cls.out = Run("--tolerance", "--draws", "20", "--preset", "two-glasses", "--separation", "120")

    def test_the_table_holds_the_jsons_pupils_and_separations(self):
        tables = tables_of(self.out.stdout)
        pupils = next(rows for title, rows in tables.items() if title.startswith("pupils on the detector"))
        self.assertEqual(pupils[0][:3], ["λ µm", "facet", "centre x"])
        self.assertEqual(len(pupils), 21)
        for row, p in zip(pupils[1:], self.out.json["pupils"]):
            self.assertEqual(float(row[0]), round(p["wavelength_um"], 3))
            self.assertEqual(int(row[1]), p["facet"])
            self.assertEqual(row[2], f"{p['centre_px'][0]:.2f}".replace("-0.00", "0.00"))
            self.assertEqual(row[6], f"{p['diameter_px']:.2f}")
        simulator = next(rows for title, rows in tables.items() if "Fourier-optics" in title)
        self.assertEqual(simulator[2][1], f"{self.out.json['simulator']['separation_px']:.2f} px")
        solver = next(rows for title, rows in tables.items() if title.startswith("solver"))
        self.assertEqual(solver[2][0], "two glasses, least motion")
        self.assertTrue(any(t.startswith("tolerances: 20 of 20 draws") for t in tables))

    def test_each_output_says_which_pupil_is_which_facet(self):
        # The square: facet k in the focal plane's quadrant at 45 + 90 (k - 1) degrees, its
        # pupil point-inverted on the detector, as the traced centres put them.
        j = self.out.json
        layout = j["sensor_layout"]
        self.assertEqual((layout["layout"], layout["turn_deg"]), ("square", 45))
        self.assertEqual(layout["signals"], {"sx": "Sx = (I1 + I4 - I2 - I3)/sum", "sy": "Sy = (I1 + I2 - I3 - I4)/sum"})
        sides = ["+x +y", "-x +y", "-x -y", "+x -y"]
        for p in layout["pupils"]:
            k = p["facet"]
            self.assertEqual(p["facet_side"], sides[k - 1])
            self.assertEqual(p["detector_side"], sides[(k + 1) % 4])
            self.assertAlmostEqual(p["facet_angle_deg"], math.remainder(45 + 90 * (k - 1), 360), delta=1e-6)
            x, y = self.out.pupil(k, 0.75)["centre_px"]
            self.assertAlmostEqual(p["detector_angle_deg"], math.degrees(math.atan2(y, x)), delta=1e-12)
        rows = next(rows for title, rows in tables_of(self.out.stdout).items() if title.startswith("which pupil"))
        self.assertEqual(rows[0], ["facet", "about the apex", "pupil on the detector", "in Sx", "in Sy"])
        for row, p in zip(rows[1:], layout["pupils"]):
            self.assertEqual(row[1].split(" (")[0], p["facet_side"])
            self.assertEqual(row[2].split(" (")[0], p["detector_side"])
            self.assertEqual(row[3], "+" if p["sx_weight"] > 0 else "-")
        self.assertIn("layout: square, the pyramid turned 45° about the axis (both faces as one)", self.out.stdout)
        csv_sides = {(r["facet"], r["quantity"]): r["value"] for r in self.out.csv if r["section"] == "layout"}
        self.assertEqual(csv_sides[("", "layout")], "square")
        for p in layout["pupils"]:
            self.assertEqual(csv_sides[(str(p["facet"]), "detector_side")], p["detector_side"])
            self.assertEqual(float(csv_sides[(str(p["facet"]), "detector_angle_deg")]), p["detector_angle_deg"])

    def test_the_csv_holds_the_jsons_numbers(self):
        by = {}
        for row in self.out.csv:
            key = (row["section"], row["facet"], row["other_facet"], row["wavelength_um"], row["index"], row["quantity"])
            self.assertNotIn(key, by)
            by[key] = row["value"]
        j = self.out.json
        for p in j["pupils"]:
            w = repr(p["wavelength_um"])
            place = ("pupil", str(p["facet"]), "", w, "")
            self.assertEqual(float(by[place + ("centre_x_mm",)]), p["centre_mm"][0])
            self.assertEqual(float(by[place + ("diameter_px",)]), p["diameter_px"])
            self.assertEqual(int(by[place + ("off_detector",)]), p["lost"]["off_detector"])
        for i, (tip, sx, sy) in enumerate(j["modulation"]["sweep"]):
            self.assertEqual(float(by[("sweep", "", "", "", str(i), "sx")]), sx)
        self.assertEqual(float(by[("solver", "", "", "0.75", "", "glass_pair_second_base_angle_deg")]),
                         j["solver"]["glass_pair"]["second_base_angle_deg"])
        for k in range(4):
            self.assertEqual(float(by[("tolerance", str(k + 1), "", "", "", "rms_px")]),
                             j["tolerance"]["pupils"][k]["rms_px"])
            x, y = j["tolerance"]["offsets_px"][k][7]
            self.assertEqual(float(by[("draw", str(k + 1), "", "", "7", "offset_y_px")]), y)
        self.assertEqual(len([r for r in self.out.csv if r["section"] == "warning"]), len(j["warnings"]))

    def test_the_picture_draws_every_pupil_and_marks_the_separations(self):
        root = ET.fromstring(self.out.svg_text)
        panels = [g.get("id") for g in root.iter(SVG + "g") if g.get("class") == "panel"]
        self.assertEqual(panels, ["detector", "motion", "response", "tolerance", "bench"])
        texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
        self.assertIn("tolix_v1.0", texts)
        self.assertIn("tolix-preview pupils --preset two-glasses --separation 120 --tolerance --draws 20", texts)
        detector = next(g for g in root.iter(SVG + "g") if g.get("id") == "detector")
        outlines = [p for p in detector.iter(SVG + "path") if p.get("class") == "pupil"]
        self.assertEqual(len(outlines), 20)
        colours = {p.get("stroke") for p in outlines}
        self.assertEqual(len(colours), 5, "one colour per wavelength")
        labels = ["".join(t.itertext()) for t in detector.iter(SVG + "text") if t.get("class") == "separation-label"]
        j = self.out.json
        # In the square: the bottom row's neighbours and the left column's, with their gaps, and
        # the opposite pair 1-3 across the middle.
        at_centre = {tuple(s["facets"]): s for s in j["separations"] if s["wavelength_um"] == 0.75}
        expected = [f"{a}\u2013{b}: {at_centre[(a, b)]['centre_px']:.2f} px, gap {at_centre[(a, b)]['gap_px']:.2f} px"
                    for a, b in ((1, 2), (4, 1))] + [f"1\u20133: {at_centre[(1, 3)]['centre_px']:.2f} px"]
        self.assertEqual(labels, expected)
        notes = " ".join("".join(t.itertext()) for t in detector.iter(SVG + "text")).replace("\u00a0", " ")
        self.assertIn("square layout, the pyramid turned 45°: pupil 1 at \u2212x \u2212y, 2 at +x \u2212y, "
                      "3 at +x +y, 4 at \u2212x +y", notes)
        for element in root.iter():
            for key, value in element.attrib.items():
                self.assertFalse(key.endswith("href") and not value.startswith("#"), "nothing outside the file")

    def test_one_panel_alone_is_960_wide(self):
        for panel in ("detector", "motion", "response", "bench"):
            with self.subTest(panel=panel):
                root = ET.fromstring(Run("--panel", panel).svg_text)
                self.assertEqual(root.get("width"), "960")
                ids = [g.get("id") for g in root.iter(SVG + "g") if g.get("class") == "panel"]
                self.assertEqual(ids, [panel])


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
