"""tolix-preview as a user runs it: its printed table, its CSV of rays and its picture.

Usage: preview_test.py TOOL [unittest arguments, e.g. a test class name]

Expected values are worked out here from the geometry of the pyramid and Snell's law,
never taken from an earlier run.
"""

import csv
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

# Facet k rises towards RISE[k] (in x, y) with positive angles.
RISE = {1: (1.0, 0.0), 2: (0.0, 1.0), 3: (-1.0, 0.0), 4: (0.0, -1.0)}


class Run:
    """One run of the tool in a fresh directory, with its table and rays read back."""

    def __init__(self, *args, csv_file=True):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "picture.svg")
            rays = os.path.join(folder, "rays.csv")
            command = [TOOL, *args, "--output", picture] + (["--csv", rays] if csv_file else [])
            process = subprocess.run(command, capture_output=True, text=True, cwd=folder, timeout=120)
            if process.returncode != 0:
                raise AssertionError(f"{command} failed ({process.returncode}): {process.stderr}")
            self.facets, self.counters = parse_table(process.stdout)
            self.rays = read_rays(rays) if csv_file else []
            with open(picture, encoding="utf-8") as f:
                self.svg_text = f.read()

    def svg(self):
        return ET.fromstring(self.svg_text)


def parse_table(text):
    facets = {}
    row = re.compile(r"^\s+([1-4])\s+(\d+)\s+([\d.]+)%\s+(\d+)\s+(\S+)(?: deg)?\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)$")
    for line in text.splitlines():
        m = row.match(line)
        if m:
            value = lambda s: None if s == "-" else float(s)
            facets[int(m[1])] = {
                "rays": int(m[2]), "share": float(m[3]), "tir": int(m[4]), "deviation": value(m[5]),
                "centroid": (value(m[6]), value(m[7])), "rms": value(m[8]), "max": value(m[9]),
            }
    counters = {}
    for key, label in [("missed", "missed (no facet, also after the retry)"), ("retries", "retries that hit"),
                       ("tir", "totally internally reflected"),
                       ("never", "left the surface away from the screen")]:
        m = re.search(re.escape(label) + r": (\d+)", text)
        counters[key] = int(m[1]) if m else None
    m = re.search(r"^beam: .*, (\d+) rays,", text, re.M)
    counters["rays"] = int(m[1]) if m else None
    return facets, counters


def read_rays(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    rays = []
    for r in rows:
        number = lambda key: float(r[key]) if r[key] != "" else None
        rays.append({
            "start": (float(r["start_x"]), float(r["start_y"]), float(r["start_z"])),
            "result": int(r["result"]), "facet": int(r["facet"]), "retried": r["retried"] == "1",
            "hit": tuple(number(k) for k in ("hit_x", "hit_y", "hit_z")),
            "dir": tuple(number(k) for k in ("dir_x", "dir_y", "dir_z")),
            "screen": tuple(number(k) for k in ("screen_x", "screen_y", "screen_z")),
        })
    return rays


def grid(rays_across, width):
    """Grid lines from -width/2 to width/2, edges included, opposite lines exact negatives."""
    steps = rays_across - 1
    return [(2 * i - steps) / steps * (width / 2) for i in range(rays_across)]


def sector_of(x, y):
    """The facet whose sector holds (x, y) for a symmetric pyramid seen along z; 0 on a ridge."""
    if x > abs(y):
        return 1
    if y > abs(x):
        return 2
    if -x > abs(y):
        return 3
    if -y > abs(x):
        return 4
    return 0


def neighbours_of_ridge(x, y):
    if x == 0 and y == 0:
        return {1, 2, 3, 4}
    return {k for k, (ux, uy) in RISE.items() if x * ux + y * uy > 0}


def expected_ray(start, facet, tilt_degrees, index_before, index_after, screen_distance):
    """Screen point and deviation of a ray along +z from `start` on a facet tilted by
    `tilt_degrees`, by Snell's law (or the law of reflection for a negative index after)."""
    t = math.radians(tilt_degrees)
    ux, uy = RISE[facet]
    if index_after < 0:
        # Mirror: the normal (-sin t u, cos t) sends the ray back at 2t from the axis.
        along, z_component, screen_z = math.sin(2 * t), -math.cos(2 * t), -screen_distance
        deviation = 180.0 - 2 * tilt_degrees
    else:
        refracted = math.asin(index_before / index_after * math.sin(t))
        delta = t - refracted  # the ray turns towards the normal, away from the rise
        along, z_component, screen_z = -math.sin(delta), math.cos(delta), screen_distance
        deviation = math.degrees(delta)  # negative: turned outwards
    x, y, _ = start
    hit_z = math.tan(t) * (x * ux + y * uy)
    travel = (screen_z - hit_z) / z_component
    return (x + travel * along * ux, y + travel * along * uy), deviation


class FacetCounts(unittest.TestCase):
    """The default beam over the default pyramid: a quarter of the beam for each facet."""

    @classmethod
    def setUpClass(cls):
        cls.beam = Run()

    def test_the_beam_is_the_grid_it_claims(self):
        coordinates = grid(101, 2.0)
        expected = sorted((x, y) for y in coordinates for x in coordinates)
        got = sorted((r["start"][0], r["start"][1]) for r in self.beam.rays)
        self.assertEqual(len(got), len(expected))
        for (gx, gy), (ex, ey) in zip(got, expected):
            self.assertAlmostEqual(gx, ex, delta=1e-12)
            self.assertAlmostEqual(gy, ey, delta=1e-12)
        self.assertTrue(all(r["start"][2] == 0.0 for r in self.beam.rays))
        self.assertEqual(self.beam.counters["rays"], 101 * 101)

    def test_rays_off_the_ridges_are_shared_equally(self):
        coordinates = grid(101, 2.0)
        per_sector = {k: sum(1 for y in coordinates for x in coordinates if sector_of(x, y) == k) for k in RISE}
        self.assertEqual(len(set(per_sector.values())), 1, per_sector)
        labelled = {k: 0 for k in RISE}
        for r in self.beam.rays:
            x, y, _ = r["start"]
            sector = sector_of(x, y)
            if sector:
                self.assertEqual(r["facet"], sector, f"ray from ({x}, {y})")
                labelled[sector] += 1
            else:
                # A ray on a ridge goes to a facet on either side, or misses even after the retry.
                self.assertIn(r["facet"], neighbours_of_ridge(x, y) | {0}, f"ray from ({x}, {y})")
        self.assertEqual(labelled, per_sector)

    def test_the_table_counts_what_the_rays_say(self):
        on_ridges = sum(1 for r in self.beam.rays if sector_of(*r["start"][:2]) == 0)
        counts = [self.beam.facets[k]["rays"] for k in RISE]
        for k in RISE:
            self.assertEqual(self.beam.facets[k]["rays"], sum(1 for r in self.beam.rays if r["facet"] == k))
            self.assertAlmostEqual(self.beam.facets[k]["share"], 100.0 * counts[k - 1] / len(self.beam.rays), delta=0.006)
        self.assertLessEqual(max(counts) - min(counts), on_ridges)
        self.assertEqual(self.beam.counters["missed"], sum(1 for r in self.beam.rays if r["facet"] == 0))
        self.assertEqual(sum(counts) + self.beam.counters["missed"], len(self.beam.rays))

    def test_retries_are_told_apart_from_hits_of_the_given_ray(self):
        retried = [r for r in self.beam.rays if r["retried"]]
        self.assertEqual(self.beam.counters["retries"], len(retried))
        for r in self.beam.rays:
            if r["facet"] == 0:
                continue
            (sx, sy, _), (hx, hy, _) = r["start"], r["hit"]
            off_line = math.hypot(hx - sx, hy - sy)  # the beam runs along z
            if r["retried"]:
                # Only a ray on a ridge can fail both neighbouring facets by rounding.
                self.assertEqual(sector_of(sx, sy), 0)
                self.assertGreater(off_line, 5e-5)
                self.assertLess(off_line, 2e-3)
            else:
                self.assertLess(off_line, 1e-12)


class SpotCentroids(unittest.TestCase):
    """Each facet's spot lies where Snell's law sends its rays."""

    cases = [
        # (options, tilt of every facet, index before, index after, screen distance)
        ([], 10.0, 1.0, 1.5, 20.0),
        (["--angle-b1", "20", "--angle-b2", "20", "--angle-b3", "20", "--angle-b4", "20",
          "--index-after", "1.8", "--screen", "35", "--rays", "61"], 20.0, 1.0, 1.8, 35.0),
        (["--angle-db1", "3", "--angle-db2", "3", "--angle-db3", "3", "--angle-db4", "3",
          "--index-before", "1.6", "--index-after", "1.2", "--beam", "round"], 13.0, 1.6, 1.2, 20.0),
        (["--mirror", "--rays", "51"], 10.0, 1.0, -1.0, 20.0),
    ]

    def test_centroids_and_deviations_follow_the_facet_tilt(self):
        for options, tilt, before, after, distance in self.cases:
            with self.subTest(options=options):
                run = Run(*options)
                for k in RISE:
                    points = []
                    for r in run.rays:
                        if r["facet"] != k:
                            continue
                        (ex, ey), turn = expected_ray(r["start"], k, tilt, before, after, distance)
                        points.append((ex, ey))
                        sx, sy, sz = r["screen"]
                        self.assertEqual(sz, -distance if after < 0 else distance)
                        if not r["retried"]:
                            self.assertAlmostEqual(sx, ex, delta=1e-8)
                            self.assertAlmostEqual(sy, ey, delta=1e-8)
                    row = run.facets[k]
                    self.assertEqual(row["rays"], len(points))
                    # A retried ray starts up to ten steps of 1e-4 away: a few of them move
                    # the mean by far less than this.
                    cx = sum(p[0] for p in points) / len(points)
                    cy = sum(p[1] for p in points) / len(points)
                    self.assertAlmostEqual(row["centroid"][0], cx, delta=2e-5, msg=f"facet {k}")
                    self.assertAlmostEqual(row["centroid"][1], cy, delta=2e-5, msg=f"facet {k}")
                    self.assertAlmostEqual(row["deviation"], abs(turn), delta=2e-4, msg=f"facet {k}")
                    rms = math.sqrt(sum((p[0] - cx) ** 2 + (p[1] - cy) ** 2 for p in points) / len(points))
                    self.assertAlmostEqual(row["rms"], rms, delta=2e-5, msg=f"facet {k}")

    def test_the_default_spots_sit_across_the_axis_from_their_facets(self):
        # Continuous beam: facet 1's rays fill the triangle x > |y| of the square, whose
        # centroid is at x = 2/3; the 101-ray grid lies within a percent of that.
        run = Run(csv_file=False)
        t = math.radians(10.0)
        delta = t - math.asin(math.sin(t) / 1.5)
        expected = (2 / 3) * (1 + math.tan(t) * math.tan(delta)) - 20.0 * math.tan(delta)
        for k, (ux, uy) in RISE.items():
            cx, cy = run.facets[k]["centroid"]
            self.assertAlmostEqual(cx * ux + cy * uy, expected, delta=0.01, msg=f"facet {k}")
            self.assertAlmostEqual(-cx * uy + cy * ux, 0.0, delta=0.01, msg=f"facet {k}")


class Picture(unittest.TestCase):
    """The SVG: well-formed, three panels, nothing outside the file."""

    runs = {
        "default": [],
        "round, totally internally reflected": ["--beam", "round", "--rays", "31", "--index-before", "1.5",
                                                "--index-after", "1", "--angle-b1", "60", "--angle-b2", "60",
                                                "--angle-b3", "60", "--angle-b4", "60"],
        "mirror with cross tilts and a tilted beam": ["--mirror", "--angle-dt2", "8", "--angle-db3", "10",
                                                      "--tilt-x", "3", "--tilt-y", "-2"],
        "a single ray": ["--rays", "1"],
    }

    def panels(self, root):
        return {g.get("id"): g for g in root.iter(SVG + "g") if g.get("class") == "panel"}

    def test_every_picture_has_the_three_panels(self):
        for name, options in self.runs.items():
            with self.subTest(run=name):
                root = Run(*options, csv_file=False).svg()
                self.assertEqual(root.tag, SVG + "svg")
                panels = self.panels(root)
                self.assertEqual(set(panels), {"facet-map", "sag-map", "spot-diagram"})
                for panel in panels.values():
                    self.assertIsNotNone(panel.find(SVG + "title"))
                    texts = " ".join("".join(t.itertext()) for t in panel.iter(SVG + "text"))
                    self.assertIn("x (length units)", texts)
                    self.assertIn("y (length units)", texts)
                    self.assertIsNotNone(panel.find(".//*[@class='legend']"))

    def test_the_default_picture_shows_four_facets_the_sag_and_four_spots(self):
        root = Run(csv_file=False).svg()
        panels = self.panels(root)
        facet_fills = {r.get("fill") for r in panels["facet-map"].iter(SVG + "rect") if r.get("class") == "facet"}
        self.assertEqual(len(facet_fills), 4)
        self.assertEqual(sum(1 for e in panels["facet-map"].iter() if e.get("class") == "ridge"), 4)
        sag_fills = {p.get("fill") for g in panels["sag-map"].iter(SVG + "g") if g.get("class") == "cells"
                     for p in g.iter(SVG + "path")}
        self.assertGreaterEqual(len(sag_fills), 8)
        scale = panels["sag-map"].find(".//*[@class='colour-scale']")
        labels = [float(t.text) for t in scale.iter(SVG + "text") if re.fullmatch(r"[-+\d.e]+", t.text or "")]
        # The scale runs from the apex (0) in round steps to the first step at or above the
        # highest sag, tan 10° at the edge of the aperture (x = 1).
        step = labels[1] - labels[0]
        self.assertEqual(labels[0], 0.0)
        self.assertRegex(f"{step:.10g}", r"^(1|2|2\.5|5)(e-?\d+)?$|^0\.0*(1|2|25|5)$")
        for i, v in enumerate(labels):
            self.assertAlmostEqual(v, i * step, delta=1e-12)
        self.assertGreaterEqual(max(labels), math.tan(math.radians(10.0)))
        self.assertLess(max(labels) - step, math.tan(math.radians(10.0)))
        spots = [p for p in panels["spot-diagram"].iter(SVG + "path") if p.get("class") == "spots"]
        self.assertEqual(sorted(p.get("data-facet") for p in spots), ["1", "2", "3", "4"])
        self.assertEqual(len({p.get("fill") for p in spots}), 4)

    def test_the_picture_is_self_contained(self):
        for name, options in self.runs.items():
            with self.subTest(run=name):
                run = Run(*options, csv_file=False)
                root = run.svg()
                ids = {e.get("id") for e in root.iter() if e.get("id")}
                for e in root.iter():
                    self.assertNotIn(e.tag, {SVG + "image", SVG + "script", SVG + "foreignObject", SVG + "use"})
                    for key, value in e.attrib.items():
                        if key.endswith("href"):
                            self.fail(f"{e.tag} refers to {value}")
                        for target in re.findall(r"url\(([^)]*)\)", value):
                            self.assertTrue(target.startswith("#") and target[1:] in ids, f"{key}={value}")
                self.assertNotIn("@import", run.svg_text)

    def test_the_title_carries_the_angles_and_indices(self):
        root = Run("--angle-b2", "12.5", "--angle-db3", "0.25", "--angle-dt4", "-3", "--index-before", "1.1",
                   "--index-after", "1.7", csv_file=False).svg()
        heading = " ".join("".join(t.itertext()) for g in root.iter(SVG + "g") if g.get("class") == "heading"
                           for t in g.iter(SVG + "text"))
        self.assertIn("B1..B4 = 10, 12.5, 10, 10", heading)
        self.assertIn("dB1..dB4 = 0, 0, 0.25, 0", heading)
        self.assertIn("dT1..dT4 = 0, 0, 0, -3", heading)
        self.assertIn("1.1 \u2192 1.7", heading)

    def test_the_picture_is_drawn_for_its_width_with_its_panels_and_title(self):
        root = Run("--panels", "spot-diagram,facet-map", "--panel-width", "480", "--title", "Two panels, 960 wide",
                   "--rays", "21", csv_file=False).svg()
        self.assertEqual((root.get("width"), root.get("viewBox").split()[2]), ("960", "960"))
        ids = [g.get("id") for g in root.iter(SVG + "g") if g.get("class") == "panel"]
        self.assertEqual(ids, ["spot-diagram", "facet-map"])
        heading = [t.text for g in root.iter(SVG + "g") if g.get("class") == "heading" for t in g.iter(SVG + "text")]
        self.assertEqual(heading[0], "Two panels, 960 wide")
        self.assertIn("tolix_v1.0, index 1 \u2192 1.5", " ".join(heading))
        # The spot diagram on the left, the facet map beside it, each within its own half.
        panels = self.panels(root)
        for name, (left, right) in {"spot-diagram": (0, 480), "facet-map": (480, 960)}.items():
            xs = [float(t.get("x")) for t in panels[name].iter(SVG + "text") if t.get("x")]
            self.assertGreaterEqual(min(xs), left, name)
            self.assertLess(max(xs), right, name)


class Summary(unittest.TestCase):
    """The counters under the table."""

    def test_counters(self):
        coordinates = grid(21, 2.0)
        in_circle = sum(1 for y in coordinates for x in coordinates if x * x + y * y <= 1.0 + 1e-12)
        steep = ["--angle-b1", "60", "--angle-b2", "60", "--angle-b3", "60", "--angle-b4", "60"]
        cases = [
            # (options, rays traced, what becomes of the rays that hit a facet)
            (["--rays", "21"], 441, "leave"),
            (["--rays", "21", "--beam", "round"], in_circle, "leave"),
            # sin 60° · 1.5 > 1: no ray leaves any facet.
            (["--rays", "21", "--index-before", "1.5", "--index-after", "1"] + steep, 441, "reflect"),
            # Below the critical angle again: sin 30° · 1.5 < 1.
            (["--rays", "21", "--index-before", "1.5", "--index-after", "1", "--angle-b1", "30", "--angle-b2",
              "30", "--angle-b3", "30", "--angle-b4", "30"], 441, "leave"),
            # Facet 1's normal leans 10° towards -x: a beam leaning 85° towards +x runs
            # against it, so no ray meets facet 1's plane, and rays bound for its sector miss.
            (["--rays", "21", "--tilt-x", "85"], 441, "miss facet 1"),
        ]
        for options, rays, fate in cases:
            with self.subTest(options=options):
                run = Run(*options)
                c = run.counters
                self.assertEqual(c["rays"], rays)
                self.assertEqual(len(run.rays), rays)
                self.assertEqual(c["tir"], sum(1 for r in run.rays if r["result"] == -1))
                self.assertEqual(c["missed"], sum(1 for r in run.rays if r["result"] == 1))
                self.assertEqual(c["never"], sum(1 for r in run.rays if r["result"] == 0 and r["screen"][0] is None))
                self.assertEqual(sum(f["rays"] for f in run.facets.values()) + c["missed"], rays)
                self.assertEqual(sum(f["tir"] for f in run.facets.values()), c["tir"])
                if fate == "miss facet 1":
                    self.assertEqual(run.facets[1]["rays"], 0)
                    self.assertGreater(c["missed"], 0)
                    continue
                # Along the axis every ray meets the pyramid; only one exactly on a ridge
                # can fail both facets by rounding, and the retry as well.
                for r in run.rays:
                    if r["result"] == 1:
                        self.assertEqual(sector_of(*r["start"][:2]), 0, r["start"])
                if fate == "reflect":
                    self.assertEqual(c["tir"] + c["missed"], rays)
                    for f in run.facets.values():
                        self.assertEqual(f["tir"], f["rays"])
                        self.assertIsNone(f["centroid"][0])
                else:
                    self.assertEqual(c["tir"], 0)
                    self.assertEqual(c["never"], 0)


class BadOptions(unittest.TestCase):
    """A bad command line: a non-zero exit, one line on stderr, nothing written."""

    # (options, what the one line names[, why, as the page says it too])
    cases = [
        (["--angle-b1", "abc"], "--angle-b1", "not a number: 'abc'"),
        (["--angle-b1", "0x1A"], "--angle-b1", "not a number: '0x1A'"),
        (["--angle-b1", "-o", "p.svg"], "--angle-b1", "not a number: nothing given"),
        (["--angle-dt4", "nan"], "--angle-dt4"),
        (["--angle-db2", "inf"], "--angle-db2"),
        (["--angle-b3"], "--angle-b3", "nothing given"),
        (["--index-before", "0"], "--index-before"),
        (["--index-before", "-1.5"], "--index-before"),
        (["--index-after", "0"], "--index-after"),
        (["--mirror", "--index-after", "1.2"], "--mirror", "not together with index-after, which it sets itself"),
        (["--beam", "hexagon"], "--beam", "must be square or round, not 'hexagon'"),
        (["--beam-width", "-2"], "--beam-width"),
        (["--beam-width", "nan"], "--beam-width"),
        (["--rays", "0"], "--rays"),
        (["--rays", "2.5"], "--rays", "must be a whole number from 1 to 2001, not 2.5"),
        (["--rays", "100000"], "--rays"),
        (["--rays", "99999999999999999999"], "--rays"),
        (["--rays", "2", "--beam", "round"], "--rays"),
        (["--tilt-x", "90"], "--tilt-x"),
        (["--tilt-y", "-120"], "--tilt-y"),
        (["--screen", "0"], "--screen"),
        (["--screen", "1e999"], "--screen"),
        (["--output", ""], "--output"),
        (["--output", "no/such/folder/p.svg"], "no/such/folder/p.svg"),
        (["--csv", "no/such/folder/r.csv"], "no/such/folder/r.csv"),
        (["--no-such-option"], "--no-such-option"),
        (["stray"], "stray"),
    ]

    def test_bad_command_lines(self):
        for options, named, *why in self.cases:
            with self.subTest(options=options), tempfile.TemporaryDirectory() as cwd:
                p = subprocess.run([TOOL, *options], capture_output=True, text=True, cwd=cwd, timeout=60)
                self.assertGreater(p.returncode, 0, "a failure exit, not a crash")
                lines = p.stderr.splitlines()
                self.assertEqual(len(lines), 1, p.stderr)
                self.assertTrue(lines[0].startswith("tolix-preview: "), lines[0])
                self.assertIn(named, lines[0])
                if why:
                    self.assertTrue(lines[0].endswith(why[0]), lines[0])
                self.assertEqual(p.stdout, "")
                self.assertEqual(os.listdir(cwd), [], "nothing written")

    # A mistyped option (in either view, or the other view's): the whole line, exit 2.
    mistyped = [
        (["--angel-b1", "12"], "unknown option --angel-b1: did you mean --angle-b1?"),
        (["--Rays=31", "--tilt-x", "2"], "unknown option --Rays: did you mean --rays?"),
        (["--angle-db", "1"], "unknown option --angle-db: did you mean --angle-db1, --angle-db2, --angle-db3 or --angle-db4?"),
        (["--mirorr", "--angel-b1", "-5"],
         "unknown option --mirorr: did you mean --mirror?; unknown option --angel-b1: did you mean --angle-b1?"),
        (["--separation", "120"],
         "unknown option --separation: --separation is an option of the pupils view (tolix-preview pupils --separation)"),
        (["pupils", "--f-numbr", "30"], "unknown option --f-numbr for pupils: did you mean --f-number?"),
        (["pupils", "--rays", "5"], "unknown option --rays for pupils: --rays is an option of the beam view (tolix-preview --rays)"),
        (["pupil", "--separation", "120"], "unexpected argument pupil: did you mean the view pupils?; "
                                           "unknown option --separation: --separation is an option of the pupils view "
                                           "(tolix-preview pupils --separation)"),
        (["--xyzzy-plugh"], "unknown option --xyzzy-plugh"),
        (["--", "x"], "unexpected argument --; unexpected argument x"),
    ]

    def test_a_mistyped_option_answers_with_the_nearest_names(self):
        for options, line in self.mistyped:
            with self.subTest(options=options), tempfile.TemporaryDirectory() as cwd:
                p = subprocess.run([TOOL, *options], capture_output=True, text=True, cwd=cwd, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stderr, f"tolix-preview: {line} (see --help)\n")
                self.assertEqual(os.listdir(cwd), [], "nothing written")

    def test_help_shows_the_defaults(self):
        p = subprocess.run([TOOL, "--help"], capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0)
        for option, default in [("--angle-b1", "10"), ("--angle-dt4", "0"), ("--index-after", "1.5"),
                                ("--rays", "101"), ("--beam-width", "2"), ("--screen", "20"),
                                ("--output", "tolix-preview.svg")]:
            # The option's line shows its default as a value of its own, however the
            # library spells it ("=10" or "[10]").
            self.assertRegex(p.stdout, re.escape(option) + r"\b[^\n]*[\s=\[(]" + re.escape(default) + r"[\])]?(\s|$)")
        self.assertIn("--mirror", p.stdout)
        self.assertIn("--csv", p.stdout)
        # Only index after = -(index before) is a mirror; any other negative index is not.
        index_after = next(l for l in p.stdout.splitlines() if "--index-after" in l)
        self.assertIn("-(index before) makes a mirror", index_after)
        self.assertNotRegex(p.stdout, r"negative (value )?mirrors")
        # What a designer reads: the host's name and table entry, and the sign convention.
        # The guide's table of options has every option of the table.
        guide = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs",
                                  "preview.md"), encoding="utf-8").read()
        for option in set(re.findall(r"^\s+(?:-\w,)?(--[a-z0-9-]+)", p.stdout, re.M)) - {"--help"}:
            mentioned = re.escape(option) if not option[-1].isdigit() else re.escape(option[:-1]) + r"\d"
            self.assertRegex(guide, r"`" + mentioned + r"`", f"docs/preview.md does not list {option}")
        angle = next(l for l in p.stdout.splitlines() if "--angle-dt2" in l)
        for words in ("Angle dT2", "extra[6]", "cross tilt, facet 2", "a positive cross tilt lowers", "towards -x"):
            self.assertIn(words, angle)


def rects(root, panel, css):
    """The (x, y, width, height) of the panel's rectangles of a class, as written."""
    g = next(e for e in root.iter(SVG + "g") if e.get("id") == panel)
    return [tuple(float(r.get(k)) for k in ("x", "y", "width", "height"))
            for r in g.iter(SVG + "rect") if r.get("class") == css]


def plot_of(root):
    """The facet map's pixels of a point (x, y) of the beam, from the picture's own data."""
    g = next(e for e in root.iter(SVG + "g") if e.get("id") == "facet-map")
    left, top, size = map(float, g.get("data-plot").split())
    x_min, y_min, span = map(float, g.get("data-world").split())
    return lambda x, y: (left + (x - x_min) / span * size, top + size - (y - y_min) / span * size)


class Defects(unittest.TestCase):
    """What a new user met in the command-line preview."""

    def test_the_facet_map_has_no_seams(self):
        # Neighbouring cells share their edges exactly: a gap of 0.01 px shows as a white line.
        for options in ([], ["--rays", "401"], ["--rays", "37", "--beam", "round"]):
            with self.subTest(options=options):
                cells = rects(Run(*options, csv_file=False).svg(), "facet-map", "facet")
                rows = sorted({(y, h) for _, y, _, h in cells})
                for (y0, h0), (y1, _) in zip(rows, rows[1:]):
                    self.assertEqual(round(y0 + h0, 2), y1, f"a gap between the rows at y = {y0} and {y1}")
                by_row = {}
                for x, y, w, _ in cells:
                    by_row.setdefault(y, []).append((x, w))
                for y, runs in by_row.items():
                    runs.sort()
                    for (x0, w0), (x1, _) in zip(runs, runs[1:]):
                        self.assertEqual(round(x0 + w0, 2), x1, f"a gap in the row at y = {y}")

    def test_every_miss_is_drawn_above_201_rays(self):
        # Facet 1 turned away from a steep beam: its sector misses, along two slanted edges
        # that cut through the cells of a thinned-out map.
        run = Run("--rays", "301", "--tilt-x", "85")
        root = run.svg()
        to_px = plot_of(root)
        missed = rects(root, "facet-map", "missed")
        misses = [r["start"] for r in run.rays if r["facet"] == 0]
        self.assertGreater(len(misses), 1000)
        for x, y, _ in misses:
            px, py = to_px(x, y)
            self.assertTrue(any(rx <= px <= rx + w and ry <= py <= ry + h for rx, ry, w, h in missed),
                            f"the miss from ({x}, {y}) is not drawn")

    def test_seven_digit_counts_keep_the_table_aligned(self):
        p = subprocess.run([TOOL, "--rays", "2001", "--output", os.devnull], capture_output=True, text=True,
                           timeout=300, check=True)
        lines = [l for l in p.stdout.splitlines() if re.match(r"^(facet |\s+[1-4]\s)", l)]
        self.assertEqual(len(lines), 5)
        self.assertEqual(len({len(l) for l in lines}), 1, "\n".join(lines))
        # Each value ends where its column's title ends.
        ends = [m.end() for m in re.finditer(r"\S+(?: deviation| x| y| radius)?", lines[0])]
        for line in lines[1:]:
            self.assertTrue(re.search(r"\d{7}", line))
            for end in ends:
                self.assertTrue(line[end - 1] != " " and (end == len(line) or line[end] == " "), line)

    def test_a_zero_is_never_signed(self):
        # Facet 1's spot centroid lies on the axis, to rounding: -0.000000 and -2.8e-17 before.
        for options in (["--angle-b1", "-10"], ["--rays", "2001"], ["--screen", "1000"]):
            with self.subTest(options=options):
                with tempfile.TemporaryDirectory() as folder:
                    picture = os.path.join(folder, "p.svg")
                    p = subprocess.run([TOOL, *options, "--output", picture], capture_output=True, text=True,
                                       check=True, timeout=300)
                    root = ET.parse(picture).getroot()
                self.assertNotRegex(p.stdout, r"-0\.0+(?![\d.])")
                texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
                self.assertNotRegex(texts, r"e-(1\d|[2-9]\d)\b", "a rounding error shown as a value")
                self.assertNotRegex(texts, r"(^|[\s(,])-0([\s,)]|$)")

    def test_the_csv_writes_no_signed_zero(self):
        # 5,100 fields of the default beam's CSV were "-0" before: the module's normals and
        # directions carry zeros of either sign.
        run_csv = os.path.join(tempfile.mkdtemp(), "r.csv")
        subprocess.run([TOOL, "--output", os.devnull, "--csv", run_csv], check=True, capture_output=True)
        with open(run_csv, newline="") as f:
            fields = [v for row in csv.reader(f) for v in row]
        os.remove(run_csv)
        self.assertNotIn("-0", fields)
        self.assertGreater(fields.count("0"), 10000)

    def test_the_sag_legend_puts_the_apex_at_zero(self):
        # Rising facets: the sag runs up from the apex; falling ones down to it. Either way the
        # apex, z = 0, is one end of the range, though no sampled cell lies on it.
        falling = ["--angle-b1", "-10", "--angle-b2", "-10", "--angle-b3", "-10", "--angle-b4", "-10"]
        for options, pattern in (([], r"^sag from 0 at the apex to (0\.\d+) "),
                                 (falling, r"^sag from (-0\.\d+) to 0 at the apex ")):
            with self.subTest(options=options):
                root = Run(*options, csv_file=False).svg()
                sag = next(g for g in root.iter(SVG + "g") if g.get("id") == "sag-map")
                legend = next(g for g in sag.iter(SVG + "g") if g.get("class") == "legend")
                text = next(t.text for t in legend.iter(SVG + "text"))
                m = re.match(pattern, text)
                self.assertIsNotNone(m, text)
                # The far end: the sag at the corner cells' centres, tan 10° x (1 - 1/80) in x and y.
                corner = math.tan(math.radians(10)) * (1 - 1 / 80)
                self.assertAlmostEqual(abs(float(m[1])), corner, delta=5e-4)

    def test_a_centroid_writes_both_coordinates_alike(self):
        # Each spot's centroid lies near an axis: one coordinate large, the other nearly 0.
        root = Run("--angle-db3", "2", csv_file=False).svg()
        spots = next(g for g in root.iter(SVG + "g") if g.get("id") == "spot-diagram")
        centroids = re.findall(r"centroid \(([^,]+), ([^)]+)\)", " ".join(t.text or "" for t in spots.iter(SVG + "text")))
        self.assertEqual(len(centroids), 4)
        for x, y in centroids:
            decimals = lambda v: len(v) - v.index(".") - 1 if "." in v else 0
            self.assertEqual(decimals(x), decimals(y), (x, y))

    def test_one_ray_is_one_ray(self):
        p = subprocess.run([TOOL, "--rays", "1", "--output", os.devnull], capture_output=True, text=True, check=True)
        self.assertIn(", 1 ray, direction", p.stdout)
        self.assertIn("1 ray traced", Run("--rays", "1", csv_file=False).svg_text)
        self.assertNotIn("1 rays", Run("--rays", "1", csv_file=False).svg_text)

    def test_unusual_pyramids_and_indices_are_named(self):
        cases = [
            (["--angle-b1", "-10"], ["facets 3 and 4 get no ray of the beam", "the ridges cross"]),
            (["--index-after", "-1.5"], ["opposite sign", "not by the law of reflection"]),
            ([], []),
            (["--mirror"], []),
        ]
        for options, notes in cases:
            with self.subTest(options=options):
                p = subprocess.run([TOOL, *options, "--output", os.devnull], capture_output=True, text=True,
                                   check=True)
                found = re.findall(r"^note: (.*)$", p.stdout, re.M)
                self.assertEqual(len(found) > 0, len(notes) > 0, found)
                for note in notes:
                    self.assertTrue(any(note in f for f in found), (note, found))
                index_line = next(l for l in p.stdout.splitlines() if l.startswith("index before"))
                self.assertEqual(index_line.endswith(": a mirror"), options == ["--mirror"], index_line)

    def test_tiny_spots_get_an_inset_each(self):
        for options, insets in ((["--screen", "1000"], 4), ([], 0)):
            with self.subTest(options=options):
                root = Run(*options, csv_file=False).svg()
                found = [g for g in root.iter(SVG + "g") if g.get("class") == "spot-inset"]
                self.assertEqual(len(found), insets)
                for g in found:
                    rect = next(r for r in g.iter(SVG + "rect") if r.get("fill") == "none")
                    size = float(rect.get("width"))
                    path = next(p for p in g.iter(SVG + "path") if p.get("class") == "spots")
                    xs, ys, x, y = [], [], 0.0, 0.0
                    for command, a, b in re.findall(r"([Mm])(-?[\d.]+) (-?[\d.]+)", path.get("d")):
                        x, y = (float(a), float(b)) if command == "M" else (x + float(a), y + float(b))
                        xs.append(x)
                        ys.append(y)
                    # Zoomed: the spot fills a good part of its inset.
                    self.assertGreater(max(max(xs) - min(xs), max(ys) - min(ys)), 0.4 * size)

    def test_the_picture_is_named_once(self):
        p = subprocess.run([TOOL, "--output", os.devnull], capture_output=True, text=True, check=True)
        self.assertEqual(len(re.findall(r"picture", p.stdout)), 1)
        self.assertIn("left the surface away from the screen: 0", p.stdout)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
