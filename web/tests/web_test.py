"""The web preview in headless Chromium: the page as a designer uses it, against the
command line's tolix-preview for the same options.

Usage: web_test.py PAGE TOOL CONFORMANCE_JS NATIVE_ANSWERS SCREENSHOT_DIR [unittest arguments]

PAGE is the assembled index.html, TOOL the native tolix-preview, CONFORMANCE_JS the
WebAssembly conformance program (run with node) and NATIVE_ANSWERS the native module's
answers to the shared table. A screenshot of each view is written to SCREENSHOT_DIR.
"""

import csv
import hashlib
import json
import http.server
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import browser

PAGE = TOOL = CONFORMANCE_JS = NATIVE_ANSWERS = SHOTS = None
SVG = "{http://www.w3.org/2000/svg}"


def cli(*options, csv_file=False):
    """tolix-preview's table, counters, picture and (optionally) rays for the options."""
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "p.svg")
        rays = os.path.join(folder, "r.csv")
        command = [TOOL, *options, "-o", picture] + (["--csv", rays] if csv_file else [])
        p = subprocess.run(command, capture_output=True, text=True, timeout=300, check=True)
        with open(picture, encoding="utf-8") as f:
            out = {"stdout": p.stdout, "svg": f.read()}
        if csv_file:
            with open(rays, encoding="utf-8") as f:
                out["csv"] = f.read()
    rows = []
    for line in p.stdout.splitlines():
        m = re.match(r"^\s+([1-4])\s+(\d+)\s+(\S+%)\s+(\d+)\s+(-|\S+ deg)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)$", line)
        if m:
            rows.append(list(m.groups()))
    out["rows"] = rows
    out["counters"] = dict(re.findall(r"^([a-z][^:\n]+): (\d+)$", p.stdout, re.M))
    out["entries"] = re.findall(r"^  ((?:param|extra)\[\d\].*)$", p.stdout, re.M)
    return out


def cli_pupils(*options):
    """tolix-preview pupils: its printed lines, its tables by title (header and rows, each row
    cut at its column gaps), its warnings, its JSON text and its CSV text."""
    with tempfile.TemporaryDirectory() as folder:
        files = [os.path.join(folder, name) for name in ("p.svg", "p.json", "p.csv")]
        p = subprocess.run([TOOL, "pupils", *options, "-o", files[0], "--json", files[1], "--csv", files[2]],
                           capture_output=True, text=True, timeout=300, check=True)
        with open(files[1], encoding="utf-8") as f:
            json_text = f.read()
        with open(files[2], encoding="utf-8") as f:
            csv_text = f.read()
    lines = p.stdout.splitlines()
    tables, warnings, facts = [], [], []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line == "warnings:":
            i += 1
            while i < len(lines) and lines[i].startswith("  "):
                warnings.append(lines[i].strip())
                i += 1
        elif line.endswith(":") and i + 1 < len(lines) and lines[i + 1].startswith("   "):
            rows = []
            i += 1
            while i < len(lines) and lines[i].startswith("   "):
                rows.append(re.split(r" {2,}", lines[i].strip()))
                i += 1
            tables.append({"title": line[:-1], "rows": rows})
        else:
            if line and not tables and not line.startswith("picture:"):
                facts.append(line)
            i += 1
    return {"tables": tables, "warnings": warnings, "facts": facts, "json": json_text, "csv": csv_text}


def page_pupils(driver):
    """The pupil view's tables, warnings and facts as the page shows them."""
    return driver.execute_script("""
        return {
            tables: [...document.querySelectorAll('#pupil-tables .table-box')].map(box => ({
                title: box.querySelector('h3').textContent,
                rows: [...box.querySelectorAll('tr')].map(tr => [...tr.cells].map(c => c.textContent))})),
            warnings: [...document.querySelectorAll('#pupil-warnings li')].map(li => li.textContent.replace(/^warning: /, '')),
            facts: [...document.querySelectorAll('#pupil-facts li')].map(li => li.textContent),
        };""")


def assert_close(test, got, expected, path="answers"):
    """The same JSON, every number to within rounding of the last digits (the browser's
    mathematical functions may round a last binary digit differently)."""
    if isinstance(expected, dict):
        test.assertEqual(sorted(got), sorted(expected), path)
        for key in expected:
            assert_close(test, got[key], expected[key], f"{path}.{key}")
    elif isinstance(expected, list):
        test.assertEqual(len(got), len(expected), path)
        for i, (g, e) in enumerate(zip(got, expected)):
            assert_close(test, g, e, f"{path}[{i}]")
    elif isinstance(expected, float) or (isinstance(got, float) and isinstance(expected, int)):
        test.assertTrue(isinstance(got, (int, float)), path)
        test.assertLessEqual(abs(got - expected), 1e-9 * (1.0 + abs(expected)), path)
    else:
        test.assertEqual(got, expected, path)


def page_table(driver):
    rows = driver.execute_script("""
        return [...document.querySelectorAll('#facet-table tbody tr')].map(
            tr => [...tr.cells].map(td => td.textContent));""")
    counters = driver.execute_script("""
        const c = {};
        for (const b of document.querySelectorAll('#counters b')) c[b.dataset.counter] = b.textContent;
        return c;""")
    return rows, counters


def set_field(driver, name, value):
    """Types a value into a field as a person does: the field changes, an input event fires."""
    driver.execute_script("""
        const [name, value] = arguments;
        const el = document.getElementById(name);
        if (el.type === 'checkbox') { el.checked = value; el.dispatchEvent(new Event('change')); }
        else if (el.tagName === 'SELECT') { el.value = value; el.dispatchEvent(new Event('change')); }
        else { el.value = value; el.dispatchEvent(new Event('input')); }""", name, value)


def ray_point(driver, row, column, rays_across, width=2.0):
    """Where the ray of a grid row and column starts in the facet map, in the window's pixels,
    from the picture's own data (data-plot, data-world)."""
    return driver.execute_script("""
        const [row, column, n, width] = arguments;
        const svg = document.querySelector('#picture svg');
        const map = svg.querySelector('#facet-map');
        const [left, top, size] = map.dataset.plot.split(' ').map(Number);
        const [xMin, yMin, span] = map.dataset.world.split(' ').map(Number);
        const x = width * (column / (n - 1) - 0.5), y = width * (row / (n - 1) - 0.5);
        const p = new DOMPoint(left + (x - xMin) / span * size, top + size - (y - yMin) / span * size)
            .matrixTransform(svg.getScreenCTM());
        return [p.x, p.y];""", row, column, rays_across, width)


def wait_for_ray_info(driver, row, column):
    driver.execute_async_script("""
        const [row, column, done] = arguments;
        const t = setInterval(() => {
            if (document.getElementById('ray-info').textContent.includes(`row ${row}, column ${column}:`)) {
                clearInterval(t); done();
            }
        }, 10);""", row, column)
    return driver.find_element("id", "ray-info").text


class PageTest(unittest.TestCase):
    """One browser for the whole class; each test opens the page afresh."""

    @classmethod
    def setUpClass(cls):
        cls.browser = browser.Browser()
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def shot(self, name):
        path = os.path.join(SHOTS, name + ".png")
        self.driver.save_screenshot(path)
        print(f"screenshot: {path}", file=sys.stderr)

    def assertSameTable(self, expected, message=""):
        rows, counters = page_table(self.driver)
        self.assertEqual(rows, expected["rows"], message)
        self.assertEqual(counters, expected["counters"], message)

    def assertNoConsoleErrors(self):
        self.assertEqual(self.browser.console_errors(), [])


class Views(PageTest):
    def test_the_default_view_is_the_command_lines(self):
        self.browser.open_page(PAGE)
        expected = cli()
        self.assertEqual(len(expected["rows"]), 4)
        self.assertSameTable(expected)
        # The three panels, as the command line draws them.
        svg = self.driver.execute_script("return document.querySelector('#picture svg').outerHTML")
        ids = set(re.findall(r'<g id="([a-z-]+)" class="panel"', svg))
        self.assertEqual(ids, {"facet-map", "sag-map", "spot-diagram"})
        self.assertEqual(self.driver.find_element("id", "entries").get_attribute("value").splitlines(),
                         expected["entries"])
        self.assertNoConsoleErrors()
        self.shot("default")

    def test_a_url_query_gives_the_command_lines_view(self):
        self.browser.open_page(PAGE, "angle-b1=12&angle-dt3=4&index-after=1.7&beam=round&rays=61")
        self.assertEqual(self.driver.find_element("id", "angle-b1").get_attribute("value"), "12")
        self.assertEqual(self.driver.find_element("id", "beam").get_attribute("value"), "round")
        self.assertSameTable(cli("--angle-b1", "12", "--angle-dt3", "4", "--index-after", "1.7", "--beam", "round",
                                 "--rays", "61"))
        self.assertNoConsoleErrors()
        self.shot("query")

    def test_a_moved_slider_updates_the_view_and_the_url(self):
        self.browser.open_page(PAGE)
        self.driver.execute_script("""
            const s = document.getElementById('angle-b2-slider');
            s.value = '14.5'; s.dispatchEvent(new Event('input'));""")
        self.browser.wait_for_views(2)
        self.assertEqual(self.driver.find_element("id", "angle-b2").get_attribute("value"), "14.5")
        self.assertIn("angle-b2=14.5", self.driver.current_url)
        self.assertSameTable(cli("--angle-b2", "14.5"))
        # The URL reproduces the view.
        url = self.driver.current_url
        self.browser.open_page(url)
        self.assertSameTable(cli("--angle-b2", "14.5"))
        self.assertNoConsoleErrors()
        self.shot("slider")

    def test_a_mirror_and_the_defaults_button(self):
        self.browser.open_page(PAGE, "mirror=1&angle-db3=10&tilt-x=3")
        self.assertSameTable(cli("--mirror", "--angle-db3", "10", "--tilt-x", "3"))
        self.assertEqual(self.driver.find_element("id", "index-after").get_attribute("value"), "-1")
        self.driver.find_element("id", "defaults").click()
        self.browser.wait_for_views(2)
        self.assertSameTable(cli("--mirror", "--tilt-x", "3"), "Defaults resets the angles only")
        self.assertNoConsoleErrors()


class BadInput(PageTest):
    cases = [
        ("angle-b1", "abc", "not a number"),
        ("angle-b1", "0x1A", "not a number"),
        ("angle-dt2", "nan", "finite number"),
        ("beam-width", "1,5", "not a number"),
        ("rays", "5000", "from 1 to 2001"),
        ("rays", "2.5", "whole number"),
        ("index-before", "-1", "positive"),
        ("tilt-y", "90", "between -90 and 90"),
        ("screen", "", "not a number"),
    ]

    def test_a_bad_value_is_marked_and_the_view_kept(self):
        self.browser.open_page(PAGE)
        before = page_table(self.driver)
        picture = self.driver.execute_script("return document.getElementById('picture').innerHTML")
        for refused, (field, value, why) in enumerate(self.cases, start=1):
            with self.subTest(field=field, value=value):
                self.browser.open_page(PAGE)
                set_field(self.driver, field, value)
                self.browser.wait_for("refusals", 1)
                el = self.driver.find_element("id", field)
                self.assertIn("invalid", el.get_attribute("class"))
                self.assertEqual(el.get_attribute("aria-invalid"), "true")
                reason = self.driver.find_element("id", field + "-why").text
                self.assertIn(why, reason)
                # The command line's answer for the same value, word for word.
                p = subprocess.run([TOOL, "--" + field, value, "-o", os.devnull], capture_output=True, text=True)
                self.assertEqual(p.stderr.strip(), f"tolix-preview: --{field}: {reason}")
                self.assertEqual(page_table(self.driver), before)
                self.assertEqual(self.driver.execute_script("return document.getElementById('picture').innerHTML"),
                                 picture)
                self.assertNoConsoleErrors()
                if refused == 1:
                    self.shot("bad-value")
        # A good value again: the mark goes, the view follows.
        set_field(self.driver, "screen", "35")
        self.browser.wait_for_views(2)
        self.assertEqual(self.driver.find_element("id", "screen").get_attribute("aria-invalid"), None)
        self.assertSameTable(cli("--screen", "35"))


class LargeBeams(PageTest):
    def test_a_large_beam_runs_in_the_worker_with_a_progress_bar(self):
        self.browser.open_page(PAGE)
        before = page_table(self.driver)
        set_field(self.driver, "rays", "801")
        # While the worker traces, the bar shows and the last view stays.
        self.assertFalse(self.driver.find_element("id", "progress").get_attribute("hidden"))
        self.assertEqual(page_table(self.driver), before)
        progressed = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const bar = document.getElementById('progress');
            const seen = () => bar.value > 0 && bar.value < 1;
            const t = setInterval(() => { if (seen()) { clearInterval(t); done(bar.value); } }, 10);
            setTimeout(() => { clearInterval(t); done(null); }, 60000);""")
        self.assertIsNotNone(progressed, "the bar moved")
        self.shot("large-beam-progress")
        self.browser.wait_for_views(2)
        self.assertTrue(self.driver.find_element("id", "progress").get_attribute("hidden"))
        self.assertSameTable(cli("--rays", "801"))
        self.assertNoConsoleErrors()

    def test_a_newer_change_replaces_a_large_run(self):
        self.browser.open_page(PAGE)
        set_field(self.driver, "rays", "1501")
        set_field(self.driver, "rays", "151")
        self.browser.wait_for_views(2)
        self.assertSameTable(cli("--rays", "151"))
        self.assertNoConsoleErrors()


class Pointer(PageTest):
    def test_pointing_at_a_ray_shows_the_modules_answer(self):
        self.browser.open_page(PAGE, "rays=21&angle-dt1=5")
        expected = {(int(r["row"]), int(r["column"])): r
                    for r in csv.DictReader(io.StringIO(cli("--rays", "21", "--angle-dt1", "5", csv_file=True)["csv"]))}
        for row, column in [(10, 17), (3, 10), (15, 2)]:
            with self.subTest(row=row, column=column):
                # The middle of the ray's cell, in the page's own coordinates.
                x, y = ray_point(self.driver, row, column, 21)
                self.driver.execute_script("""
                    document.querySelector('#picture svg').dispatchEvent(
                        new MouseEvent('mousemove', {clientX: arguments[0], clientY: arguments[1], bubbles: true}));
                """, x, y)
                text = wait_for_ray_info(self.driver, row, column)
                ray = expected[(row, column)]
                self.assertIn(f"facet {ray['facet']}", text)
                # The module's own doubles, to the bit (each library may spell them apart).
                numbers = [float(v) for v in re.findall(r"-?\d[\d.e+-]*", text)]
                for key in ("hit_x", "hit_y", "hit_z", "normal_x", "normal_z", "dir_x", "dir_z", "path_length"):
                    self.assertIn(float(ray[key]), numbers, f"{key} = {ray[key]} in {text}")
        self.shot("pointer")
        self.assertNoConsoleErrors()


class Exports(PageTest):
    def test_svg_csv_and_table_entries(self):
        self.browser.open_page(PAGE, "rays=31&angle-b3=13&beam=round")
        expected = cli("--rays", "31", "--angle-b3", "13", "--beam", "round", csv_file=True)
        self.driver.find_element("id", "export-svg").click()
        self.browser.wait_for("downloads", 1)
        got = self.browser.last_download()
        self.assertEqual(got["name"], "tolix-preview.svg")
        self.assertEqual(got["text"], expected["svg"], "the command line's own picture")
        self.driver.find_element("id", "export-csv").click()
        self.browser.wait_for("downloads", 2)
        got = self.browser.last_download()
        self.assertEqual(got["name"], "tolix-preview-rays.csv")
        web_rows = list(csv.reader(io.StringIO(got["text"])))
        cli_rows = list(csv.reader(io.StringIO(expected["csv"])))
        self.assertEqual(web_rows[0], cli_rows[0])
        self.assertEqual(len(web_rows), len(cli_rows))
        for w, c in zip(web_rows[1:], cli_rows[1:]):
            # Every value reads back to the same double.
            self.assertEqual([float(v) if v else None for v in w], [float(v) if v else None for v in c])
        # And is spelled the same: the shortest digits, written as the command line writes them.
        self.assertEqual(got["text"], expected["csv"])
        self.assertNotIn(",-0,", got["text"])
        entries = self.driver.find_element("id", "entries").get_attribute("value").splitlines()
        self.assertEqual(entries, expected["entries"])
        self.assertIn("param[2]  Angle B3   13", entries)
        self.assertNoConsoleErrors()


    def test_a_large_csv_is_written_in_pieces_with_progress_and_a_stop(self):
        self.browser.open_page(PAGE, "rays=1001")
        bar_moves = """
            const done = arguments[arguments.length - 1];
            const bar = document.getElementById('csv-progress');
            const t = setInterval(() => { if (bar.value > 0) { clearInterval(t); done(bar.value); } }, 5);
            setTimeout(() => { clearInterval(t); done(null); }, 60000);"""
        self.driver.find_element("id", "export-csv").click()
        self.assertEqual(self.driver.find_element("id", "csv-progress-label").text,
                         "writing the CSV of 1001 × 1001 rays")
        self.assertIsNotNone(self.driver.execute_async_script(bar_moves), "the CSV's bar moved")
        self.shot("csv-progress")
        self.driver.find_element("id", "csv-stop").click()
        self.assertFalse(self.driver.find_element("id", "csv-progress").is_displayed())
        self.assertEqual(self.browser.hook("downloads"), 0, "a stopped CSV offers no file")
        # Written again, whole, while the views go on: the command line's bytes.
        self.driver.find_element("id", "export-csv").click()
        set_field(self.driver, "screen", "30")
        self.browser.wait_for_views(2)
        self.assertSameTable(cli("--rays", "1001", "--screen", "30"))
        self.browser.wait_for("downloads", 1)
        digest = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            window.tolixHooks.lastDownload.blob.arrayBuffer().then(b => crypto.subtle.digest('SHA-256', b))
                .then(d => done([...new Uint8Array(d)].map(x => x.toString(16).padStart(2, '0')).join('')));""")
        with tempfile.TemporaryDirectory() as folder:
            rays = os.path.join(folder, "r.csv")
            subprocess.run([TOOL, "--rays", "1001", "-o", os.devnull, "--csv", rays], check=True, capture_output=True)
            with open(rays, "rb") as f:
                self.assertEqual(digest, hashlib.sha256(f.read()).hexdigest())
        self.assertNoConsoleErrors()


class Pupils(PageTest):
    """The second view, the pupils on a detector: the command line's numbers, its fields in the
    address, a bad field, and the Monte Carlo in the worker."""

    def assertSamePupils(self, expected, message=""):
        shown = page_pupils(self.driver)
        self.assertEqual(shown["tables"], [{"title": t["title"], "rows": t["rows"]} for t in expected["tables"]], message)
        self.assertEqual(shown["warnings"], expected["warnings"], message)
        self.assertEqual(shown["facts"], expected["facts"], message)

    def downloaded(self, button):
        before = self.browser.hook("downloads")
        self.driver.find_element("id", button).click()
        self.browser.wait_for("downloads", before + 1)
        return self.browser.last_download()

    def test_the_pupil_view_is_the_command_lines(self):
        self.browser.open_page(PAGE, "view=pupils")
        expected = cli_pupils()
        self.assertSamePupils(expected)
        titles = [t["title"] for t in expected["tables"]]
        self.assertTrue(titles[0].startswith("the numbers to enter in a Fourier-optics pyramid simulator"))
        panels = self.driver.execute_script(
            "return [...document.querySelectorAll('#pupil-panels svg g.panel')].map(g => g.id)")
        self.assertEqual(panels, ["detector", "motion", "response", "bench"])
        # The files it offers are the command line's: the JSON to the last digits, the CSV likewise.
        got = self.downloaded("export-json")
        self.assertEqual(got["name"], "tolix-pupils.json")
        assert_close(self, json.loads(got["text"]), json.loads(expected["json"]))
        got = self.downloaded("export-csv")
        self.assertEqual(got["name"], "tolix-pupils.csv")
        page_rows = list(csv.reader(io.StringIO(got["text"])))
        cli_rows = list(csv.reader(io.StringIO(expected["csv"])))
        self.assertEqual(len(page_rows), len(cli_rows))
        for a, b in zip(page_rows, cli_rows):
            self.assertEqual(a[:6], b[:6])
            if a[6] != b[6]:
                self.assertLessEqual(abs(float(a[6]) - float(b[6])), 1e-9 * (1 + abs(float(b[6]))), a)
        # Only the beam view's parts are gone.
        self.assertFalse(self.driver.find_element("id", "facet-table").is_displayed())
        self.assertFalse(self.driver.find_element("id", "copy-entries").is_displayed())
        self.assertNoConsoleErrors()
        self.shot("pupils-default")

    def test_the_address_keeps_the_fields_and_a_change_follows(self):
        query = "view=pupils&separation=120&glass=N-SF11&thickness=10&band=0.6%3A0.9%3A2"
        self.browser.open_page(PAGE, query)
        self.assertEqual(self.driver.find_element("id", "glass").get_attribute("value"), "N-SF11")
        self.assertSamePupils(cli_pupils("--separation", "120", "--glass", "N-SF11", "--thickness", "10",
                                         "--band", "0.6:0.9:2"))
        set_field(self.driver, "angle-b1", "1.5")
        self.browser.wait_for_views(2)
        self.assertIn("angle-b1=1.5", self.driver.current_url)
        self.assertIn("view=pupils", self.driver.current_url)
        expected = cli_pupils("--separation", "120", "--glass", "N-SF11", "--thickness", "10", "--band", "0.6:0.9:2",
                              "--angle-b1", "1.5")
        self.assertSamePupils(expected)
        self.browser.open_page(self.driver.current_url)
        self.assertSamePupils(expected, "the address reproduces the view")
        # The second face's angles are folded away until two glasses need them.
        shown = "return document.getElementById('second-angle-b1').checkVisibility()"
        self.assertFalse(self.driver.execute_script(shown))
        self.browser.open_page(PAGE, "view=pupils&preset=two-glasses&second-angle-b1=1")
        self.assertTrue(self.driver.execute_script(shown))
        self.assertSamePupils(cli_pupils("--preset", "two-glasses", "--second-angle-b1", "1"))
        self.assertNoConsoleErrors()

    def test_the_layout_and_a_glass_by_its_own_fit_come_from_the_fields(self):
        # The page's fields are the option table's: the unturned pyramid on the axes, and
        # N-PSK53A given by its six coefficients and its range, as the command line takes them.
        fit = "1.38121836,0.196745645,0.886089205,0.00706416337,0.0233251345,97.4847345"
        query = f"view=pupils&layout=axes&glass-sellmeier={fit.replace(',', '%2C')}&glass-range=0.32%3A2.5"
        self.browser.open_page(PAGE, query)
        self.assertEqual(self.driver.find_element("id", "layout").get_attribute("value"), "axes")
        self.assertEqual(self.driver.find_element("id", "glass-sellmeier").get_attribute("value"), fit)
        expected = cli_pupils("--layout", "axes", "--glass-sellmeier", fit, "--glass-range", "0.32:2.5")
        self.assertSamePupils(expected)
        # The same glass from the table: the same numbers, cell for cell, but for its name.
        table_glass = cli_pupils("--layout", "axes", "--glass", "N-PSK53A")
        self.assertEqual([t["rows"] for t in expected["tables"]], [t["rows"] for t in table_glass["tables"]])
        set_field(self.driver, "turn", "30")
        self.browser.wait_for_views(2)
        self.assertIn("turn=30", self.driver.current_url)
        self.assertSamePupils(cli_pupils("--layout", "axes", "--glass-sellmeier", fit, "--glass-range", "0.32:2.5",
                                         "--turn", "30"))
        self.assertNoConsoleErrors()

    cases = [
        # (field, a bad value, why, the field's default again)
        ("f-number", "0", "positive number", "40"),
        ("turn", "400", "must be a number from -360 to 360 degrees", ""),
        ("glass-sellmeier", "1,2,3", "must be B1,B2,B3,C1,C2,C3", ""),
        ("pupil-diameter", "-8", "positive number of millimetres", "8"),
        ("pixel", "0", "positive number of millimetres", "0.024"),
        ("wavelength", "0.25", "outside the range of N-BK7", ""),
        ("thickness", "-5", "positive number of millimetres", "5"),
        ("draws", "100001", "from 1 to 100000", "1000"),
        ("band", "0.6:0.9", "must be MIN:MAX:STEPS", "0.6:0.9:4"),
        ("detector-pixels", "240", "must be WIDTHxHEIGHT", "240x240"),
    ]

    def test_a_bad_field_is_marked_and_the_last_good_view_kept(self):
        self.browser.open_page(PAGE, "view=pupils")
        before = page_pupils(self.driver)
        panels = self.driver.execute_script("return document.getElementById('pupil-panels').innerHTML")
        for refused, (field, value, why, good) in enumerate(self.cases, start=1):
            with self.subTest(field=field, value=value):
                set_field(self.driver, field, value)
                self.browser.wait_for("refusals", refused)
                el = self.driver.find_element("id", field)
                self.assertEqual(el.get_attribute("aria-invalid"), "true")
                reason = self.driver.find_element("id", field + "-why").text
                self.assertIn(why, reason)
                p = subprocess.run([TOOL, "pupils", "--" + field, value, "-o", os.devnull], capture_output=True,
                                   text=True)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stderr.strip(), f"tolix-preview: --{field}: {reason}")
                self.assertEqual(page_pupils(self.driver), before)
                self.assertEqual(self.driver.execute_script("return document.getElementById('pupil-panels').innerHTML"),
                                 panels)
                if refused == 1:
                    self.shot("pupils-bad-value")
                set_field(self.driver, field, good)
                self.browser.wait_for_views(refused + 1)
                self.assertEqual(self.driver.find_element("id", field).get_attribute("aria-invalid"), None)
        self.assertNoConsoleErrors()

    def fields(self):
        return self.driver.execute_script("""
            return Object.fromEntries([...document.querySelectorAll('#fields input:not([type=range]), #fields select')]
                .map(el => [el.id, el.type === 'checkbox' ? el.checked : el.value]));""")

    def test_the_defaults_button_gives_every_field_its_default(self):
        self.browser.open_page(PAGE, "view=pupils")
        defaults = self.fields()
        self.browser.open_page(PAGE, "view=pupils&preset=two-glasses&glass-b=N-F2&second-angle-b1=-1&angle-dt2=0.5"
                                     "&separation=120&band=0.55%3A0.85%3A3&f-number=30&tolerance=1&draws=40"
                                     "&detector-pixels=200x180&glass-index=1.6")
        changed = {k for k, v in self.fields().items() if v != defaults[k]}
        self.assertEqual(changed, {"preset", "glass-b", "second-angle-b1", "angle-dt2", "separation", "band", "f-number",
                                   "tolerance", "draws", "detector-pixels", "glass-index"})
        views = self.browser.views()
        ActionChains(self.driver, duration=0).move_to_element(self.driver.find_element("id", "defaults")).click().perform()
        self.browser.wait_for_views(views + 1)
        self.assertEqual(self.fields(), defaults)
        self.assertTrue(self.driver.current_url.endswith("?view=pupils"), self.driver.current_url)
        self.assertSamePupils(cli_pupils())
        self.assertNoConsoleErrors()

    def test_the_monte_carlo_runs_in_the_worker_with_a_bar_and_a_stop(self):
        self.browser.open_page(PAGE, "view=pupils&draws=20000")
        before = page_pupils(self.driver)
        set_field(self.driver, "tolerance", True)
        self.assertTrue(self.driver.find_element("id", "stop").is_displayed())
        self.assertEqual(self.driver.find_element("id", "progress-label").text,
                         "tracing the pupils and 20000 draws of the Monte Carlo in the worker")
        progressed = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const bar = document.getElementById('progress');
            const t = setInterval(() => { if (bar.value > 0 && bar.value < 1) { clearInterval(t); done(bar.value); } }, 10);
            setTimeout(() => { clearInterval(t); done(null); }, 60000);""")
        self.assertIsNotNone(progressed, "the bar moved")
        self.shot("pupils-monte-carlo-in-the-worker")
        self.driver.find_element("id", "stop").click()
        self.assertFalse(self.driver.find_element("id", "progress").is_displayed())
        self.assertIn("stopped", self.driver.find_element("id", "status").text)
        self.assertEqual(page_pupils(self.driver), before, "the last finished view stays")
        # A Monte Carlo that finishes: the command line's numbers, from the worker.
        set_field(self.driver, "draws", "300")
        self.browser.wait_for_views(2)
        self.assertIn("in the worker", self.driver.find_element("id", "status").text)
        expected = cli_pupils("--tolerance", "--draws", "300")
        self.assertSamePupils(expected)
        self.assertIn("tolerance", [p.get_attribute("id") for p in
                                    self.driver.find_elements("css selector", "#pupil-panels svg g.panel")])
        got = self.downloaded("export-json")
        assert_close(self, json.loads(got["text"])["tolerance"], json.loads(expected["json"])["tolerance"])
        self.assertNoConsoleErrors()

    def test_a_pupils_distance_sets_its_diameter_and_emptied_gives_it_back(self):
        self.browser.open_page(PAGE, "view=pupils&preset=flat-first&pupil-diameter=6")
        diameter = lambda: self.driver.find_element("id", "pupil-diameter")
        set_field(self.driver, "pupil-distance", "300")
        self.browser.wait_for_views(2)
        self.assertEqual(diameter().get_attribute("disabled"), "true")
        self.assertEqual(diameter().get_attribute("value"), "7.5", "P / N, as the run used it")
        self.assertIn("pupil-distance=300", self.driver.current_url)
        self.assertNotIn("pupil-diameter", self.driver.current_url)
        self.assertSamePupils(cli_pupils("--preset", "flat-first", "--pupil-distance", "300"))
        # The flat-first bench from the side at a phone's width, its close-up of the entrance face.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        try:
            self.driver.execute_script("document.querySelector('#pupil-panels #bench').scrollIntoView()")
            self.shot("pupils-flat-first-390-close-up")
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        set_field(self.driver, "pupil-distance", "")
        self.browser.wait_for_views(3)
        self.assertIsNone(diameter().get_attribute("disabled"))
        self.assertEqual(diameter().get_attribute("value"), "6")
        self.assertIn("pupil-diameter=6", self.driver.current_url)
        self.assertSamePupils(cli_pupils("--preset", "flat-first", "--pupil-diameter", "6"))
        self.assertNoConsoleErrors()

    def test_a_long_run_without_the_monte_carlo_states_its_size_and_stops(self):
        # A fine pupil across a band: tens of millions of module calls, in the worker; its bar
        # moves through the pupils' stage and its stop ends it. On a phone too.
        for width, height in [(390, 844), (1366, 768)]:
            with self.subTest(size=f"{width}x{height}"):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})
                try:
                    self.browser.open_page(PAGE, "view=pupils&band=0.6%3A0.9%3A20")
                    before = page_pupils(self.driver)
                    set_field(self.driver, "pupil-rays", "1001")
                    self.assertTrue(self.driver.find_element("id", "stop").is_displayed())
                    self.assertRegex(self.driver.find_element("id", "progress-label").text,
                                     r"^tracing the pupils in the worker "
                                     r"\(about \d+ million module calls, some \d+ s\)$")
                    progressed = self.driver.execute_async_script("""
                        const done = arguments[arguments.length - 1];
                        const bar = document.getElementById('progress');
                        const t = setInterval(() => {
                          if (bar.value > 0.02 && bar.value < 1) { clearInterval(t); done(bar.value); } }, 10);
                        setTimeout(() => { clearInterval(t); done(null); }, 60000);""")
                    self.assertIsNotNone(progressed, "the bar moved")
                    self.assertLessEqual(self.driver.execute_script(
                        "return document.documentElement.scrollWidth - innerWidth"), 0, "the label fits")
                    self.driver.execute_script("document.getElementById('progress').scrollIntoView({block: 'center'})")
                    self.shot(f"pupils-long-run-in-the-worker-{width}x{height}")
                    self.driver.find_element("id", "stop").click()
                    self.assertFalse(self.driver.find_element("id", "progress").is_displayed())
                    self.assertIn("stopped", self.driver.find_element("id", "status").text)
                    self.assertEqual(page_pupils(self.driver), before, "the last finished view stays")
                    self.assertNoConsoleErrors()
                finally:
                    self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_view_from_390_pixels_up(self):
        for width, height in [(390, 844), (1366, 768)]:
            with self.subTest(size=f"{width}x{height}"):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})
                try:
                    self.browser.open_page(PAGE, "view=pupils&separation=120")
                    box = self.driver.execute_script("""
                        const view = document.getElementById('view').getBoundingClientRect();
                        const panels = [...document.querySelectorAll('#pupil-panels svg')].map(s => s.getBoundingClientRect());
                        return {page: document.documentElement.scrollWidth, window: innerWidth, view: [view.left, view.right],
                                panels: panels.map(r => [r.left, r.right, r.width])};""")
                    self.assertLessEqual(box["page"], box["window"], "nothing sticks out sideways")
                    for left, right, w in box["panels"]:
                        self.assertGreaterEqual(left, box["view"][0] - 1)
                        self.assertLessEqual(right, box["view"][1] + 1)
                        self.assertGreater(w, 300)
                    self.assertSamePupils(cli_pupils("--separation", "120"))
                    self.shot(f"pupils-{width}x{height}")
                    self.driver.execute_script("document.getElementById('pupil-panels').scrollIntoView()")
                    self.shot(f"pupils-{width}x{height}-panels")
                    self.driver.execute_script("document.getElementById('pupil-tables').scrollIntoView()")
                    self.shot(f"pupils-{width}x{height}-tables")
                    self.assertNoConsoleErrors()
                finally:
                    self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


class Designs(PageTest):
    """A design file: the JSON the page saves (or the command line's) opened again, into the
    fields and the address; a bad one refused, the fields left as they were."""

    def fields(self):
        return self.driver.execute_script("""
            return Object.fromEntries([...document.querySelectorAll('#fields input:not([type=range]), #fields select')]
                .map(el => [el.id, el.type === 'checkbox' ? el.checked : el.value]));""")

    def open_design(self, path):
        before = self.browser.hook("designs") or 0
        self.driver.find_element("id", "design-file").send_keys(os.path.abspath(path))
        self.browser.wait_for("designs", before + 1)

    def notice(self):
        el = self.driver.find_element("id", "notice")
        return el.text if el.is_displayed() else ""

    def test_a_saved_design_opens_into_the_fields_and_the_address(self):
        query = ("view=pupils&preset=two-glasses&glass-b=N-F2&second-angle-b1=-1&angle-dt2=0.5&separation=120"
                 "&band=0.55%3A0.85%3A3&f-number=30&detector-pixels=200x180&glass-index=1.6&pupil-rays=21")
        self.browser.open_page(PAGE, query)
        saved_fields, saved_url, saved_view = self.fields(), self.driver.current_url, page_pupils(self.driver)
        button = self.driver.find_element("id", "export-json")
        self.assertEqual(button.text, "Save design (JSON)")
        before = self.browser.hook("downloads")
        button.click()
        self.browser.wait_for("downloads", before + 1)
        saved = self.browser.last_download()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "sensor.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write(saved["text"])
            self.browser.open_page(PAGE, "view=pupils")
            self.assertNotEqual(self.fields(), saved_fields)
            views = self.browser.views()
            self.open_design(path)
            self.browser.wait_for_views(views + 1)
            self.assertEqual(self.fields(), saved_fields)
            self.assertEqual(self.driver.current_url, saved_url)
            self.assertEqual(page_pupils(self.driver), saved_view)
            self.assertEqual(self.notice(), "")
            # The folded second face opens where the design sets it.
            self.assertTrue(self.driver.execute_script(
                "return document.getElementById('second-angle-b1').checkVisibility()"))

            # The command line's design, of an earlier version without the pupil's rays.
            subprocess.run([TOOL, "pupils", "--f-number", "33", "--mirror", "--pupil-rays", "31", "--json", path,
                            "-o", os.devnull], check=True, capture_output=True)
            with open(path, encoding="utf-8") as f:
                design = json.load(f)
            del design["options"]["pupil-rays"]
            with open(path, "w", encoding="utf-8") as f:
                json.dump(design, f)
            views = self.browser.views()
            self.open_design(path)
            self.browser.wait_for_views(views + 1)
            fields = self.fields()
            self.assertEqual((fields["f-number"], fields["mirror"], fields["pupil-rays"], fields["preset"]),
                             ("33", True, "41", "apex-first"))
            self.assertEqual(self.notice(), "Opened sensor.json: it holds no Pupil rays (a design of an earlier "
                                            "version): it shows its default.")
            self.assertSamePupils(cli_pupils("--f-number", "33", "--mirror"))
        self.assertNoConsoleErrors()
        self.shot("pupils-design-opened")

    def assertSamePupils(self, expected):
        shown = page_pupils(self.driver)
        self.assertEqual(shown["tables"], [{"title": t["title"], "rows": t["rows"]} for t in expected["tables"]])

    bad = [
        # (its name, its text, what the page says after "Not opened: NAME: ")
        ("broken.json", '{"options": {"f-number": 30,}}',
         "not JSON: line 1, column 29: a member's name in double quotes expected, found '}'"),
        ("answers.json", '{"pupils": []}', "not a design: no \"options\" object (the pupils view's JSON holds one)"),
        ("typo.json", '{"options": {"f-numbr": 30}}',
         "the design names \"f-numbr\" (line 1), which is no option of the pupils view: did you mean \"f-number\"?"),
        ("zero.json", '{"options": {"f-number": 0}}', "f-number: must be a positive number, not 0"),
        ("latin1.json", b'{"options": {"glass": "N-BK7\xe9"}}', "not JSON: line 1, column 29: not UTF-8"),
    ]

    def test_a_bad_design_is_refused_and_the_fields_stay(self):
        self.browser.open_page(PAGE, "view=pupils&f-number=25&separation=110")
        fields, url, views = self.fields(), self.driver.current_url, self.browser.views()
        with tempfile.TemporaryDirectory() as folder:
            for name, text, said in self.bad:
                with self.subTest(design=name):
                    path = os.path.join(folder, name)
                    with open(path, "wb") as f:
                        f.write(text if isinstance(text, bytes) else text.encode("utf-8"))
                    self.open_design(path)
                    self.assertTrue(self.notice().startswith(f"Not opened: {name}: {said}"), self.notice())
                    self.assertTrue(self.notice().endswith("The fields are as they were."), self.notice())
                    self.assertEqual(self.fields(), fields)
                    self.assertEqual(self.driver.current_url, url)
                    if name == "typo.json":
                        self.shot("pupils-design-refused")
        self.assertEqual(self.browser.views(), views, "nothing ran")
        self.assertNoConsoleErrors()


class StaticServer(PageTest):
    def test_the_page_from_a_static_server(self):
        folder = os.path.dirname(os.path.abspath(PAGE))
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)
        # Threads: a browser may open a second connection and leave it idle.
        with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
            thread = threading.Thread(target=server.serve_forever, daemon=True)
            thread.start()
            try:
                port = server.server_address[1]
                self.browser.open_page(f"http://127.0.0.1:{port}/{os.path.basename(PAGE)}", "angle-db2=-3")
                self.assertSameTable(cli("--angle-db2", "-3"))
                self.assertNoConsoleErrors()
                self.shot("static-server")
            finally:
                server.shutdown()


class UlpLine(PageTest):
    def test_the_page_states_the_measured_ulp_distance(self):
        p = subprocess.run(["node", CONFORMANCE_JS, NATIVE_ANSWERS], capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        m = re.search(r"largest ulp distance from the native answers: (\d+) in (\d+) of (\d+) cases", p.stdout)
        t = re.search(r"largest ulp distance of sine and cosine from the native C library's: (\d+)", p.stdout)
        self.assertIsNotNone(m, p.stdout)
        self.assertIsNotNone(t, p.stdout)
        self.browser.open_page(PAGE)
        line = self.driver.find_element("id", "wasm-ulps")
        self.assertEqual(line.get_attribute("data-ulps"), m[1])
        self.assertEqual(line.get_attribute("data-trig-ulps"), t[1])
        self.assertIn(f"at most {t[1]} ulp from the native C library's", line.text)
        self.assertIn(f"at most {m[1]} ulp from the native module's", line.text)
        self.assertIn(f"the {m[3]} host calls", line.text)


class Layout(PageTest):
    """The page from a phone's width up: the form beside the views where there is room,
    above them where there is not; the picture scaled to the width; the table scrolling
    inside its own box."""

    sizes = [(390, 844, "phone"), (1366, 768, "laptop"), (1920, 1080, "desktop")]

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_page_works_from_390_pixels_up(self):
        for width, height, name in self.sizes:
            with self.subTest(size=name):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})
                self.browser.open_page(PAGE)
                box = self.driver.execute_script("""
                    const r = id => document.getElementById(id).getBoundingClientRect();
                    const svg = document.querySelector('#picture svg').getBoundingClientRect();
                    const table = document.querySelector('.table-box');
                    return {page: document.documentElement.scrollWidth, window: innerWidth,
                            form: r('controls'), view: r('view'), svg: [svg.width, svg.height],
                            table: [table.getBoundingClientRect().right, table.clientWidth, table.scrollWidth]};""")
                self.assertLessEqual(box["page"], box["window"], "nothing sticks out sideways")
                picture_width, picture_height = box["svg"]
                self.assertGreaterEqual(picture_width, 0.95 * box["view"]["width"], "the picture fills its column")
                self.assertGreater(picture_width, 300)
                self.assertLessEqual(box["view"]["right"], box["window"])
                self.assertAlmostEqual(picture_height / picture_width, 680 / 1620, delta=0.01)
                self.assertLessEqual(box["table"][0], box["window"], "the table's box stays in the window")
                if width < 900:
                    self.assertLessEqual(box["form"]["bottom"], box["view"]["top"], "the form above the views")
                    self.assertGreater(box["table"][2], box["table"][1], "the table scrolls inside its box")
                else:
                    self.assertLessEqual(box["form"]["right"], box["view"]["left"], "the form beside the views")
                self.assertSameTable(cli())
                self.driver.execute_script("document.getElementById('view').scrollIntoView()")
                self.shot(f"layout-{width}x{height}")
                self.assertNoConsoleErrors()


class PageDefects(PageTest):
    """What a new user met in the page."""

    def test_unticking_the_mirror_gives_back_the_index_after(self):
        self.browser.open_page(PAGE, "index-after=1.7")
        set_field(self.driver, "mirror", True)
        self.browser.wait_for_views(2)
        title = lambda: self.driver.execute_script("return document.querySelector('#picture svg title').textContent")
        self.assertEqual(self.driver.find_element("id", "index-after").get_attribute("value"), "-1")
        self.assertIn("(a mirror)", title())
        self.assertIn("mirror=1", self.driver.current_url)
        self.assertNotIn("index-after", self.driver.current_url)
        set_field(self.driver, "mirror", False)
        self.browser.wait_for_views(3)
        self.assertEqual(self.driver.find_element("id", "index-after").get_attribute("value"), "1.7")
        self.assertNotIn("mirror", title())
        self.assertIn("index-after=1.7", self.driver.current_url)
        self.assertNotIn("mirror", self.driver.current_url)
        self.assertSameTable(cli("--index-after", "1.7"))
        self.assertNoConsoleErrors()

    def test_a_refused_address_value_leaves_its_default_and_says_so(self):
        cases = [
            # (query, the value refused, why, the command line's options for what is shown)
            ("angle-b1=abc", "angle-b1=abc", "not a number", []),
            ("angle-b1=0x1A&rays=31", "angle-b1=0x1A", "not a number", ["--rays", "31"]),
            ("beam=hex&angle-b2=12", "beam=hex", "must be square or round, not 'hex'", ["--angle-b2", "12"]),
            ("mirror=1&index-after=2", "mirror=1", "not together with index-after", ["--index-after", "2"]),
        ]
        for query, refused, why, options in cases:
            with self.subTest(query=query):
                self.browser.open_page(PAGE, query)
                notice = self.driver.find_element("id", "notice")
                self.assertTrue(notice.is_displayed())
                self.assertIn(refused, notice.text)
                self.assertIn(why, notice.text)
                self.assertSameTable(cli(*options))
                name = refused.split("=")[0]
                self.assertNotIn(name + "=", self.driver.current_url)
                self.assertEqual(self.driver.find_element("id", "status").text.count("rays traced"), 1)
                self.assertNoConsoleErrors()
        self.shot("refused-address-value")

    def test_labels_say_what_a_designer_reads(self):
        self.browser.open_page(PAGE)
        label = self.driver.find_element("css selector", "label[for='angle-db1']").text
        self.assertIn("Angle dB1", label)
        self.assertIn("base-angle offset, facet 1", label)
        self.assertIn("extra[1]", label)
        self.driver.find_element("id", "angle-dt3").click()
        help_text = self.driver.find_element("id", "angle-dt3-help").text
        self.assertIn("a positive cross tilt lowers", help_text)
        self.assertIn("towards -y", help_text)
        self.assertEqual(self.driver.find_element("id", "angle-dt3").get_attribute("aria-describedby"),
                         "angle-dt3-help angle-dt3-why")
        self.assertTrue(self.driver.find_element("css selector", "a[href='guide.html']").is_displayed())
        # Two views, the one shown marked; the other a link that keeps to the page.
        links = self.driver.find_elements("css selector", "#views a")
        self.assertEqual([a.text for a in links], ["Beam through the pyramid", "Pupils on the detector"])
        self.assertEqual(links[0].get_attribute("aria-current"), "page")
        self.assertTrue(links[1].get_attribute("href").endswith("?view=pupils"))
        self.assertIn("1 ray traced", cli("--rays", "1")["svg"])
        self.browser.open_page(PAGE, "rays=1")
        self.assertIn("1 ray traced", self.driver.find_element("id", "status").text)

    def test_a_ray_by_keyboard_and_by_touch(self):
        self.browser.open_page(PAGE, "rays=21&angle-dt1=5")
        expected = {(int(r["row"]), int(r["column"])): r
                    for r in csv.DictReader(io.StringIO(cli("--rays", "21", "--angle-dt1", "5", csv_file=True)["csv"]))}
        picture = self.driver.find_element("id", "picture")
        picture.send_keys(Keys.ARROW_RIGHT)  # the first key shows the ray in the middle
        wait_for_ray_info(self.driver, 10, 10)
        picture.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_UP)
        text = wait_for_ray_info(self.driver, 11, 12)
        self.assertIn(f"facet {expected[(11, 12)]['facet']}", text)
        self.assertIn(float(expected[(11, 12)]["path_length"]), [float(v) for v in re.findall(r"-?\d[\d.e+-]*", text)])
        # A tap, as a touch screen sends it.
        x, y = ray_point(self.driver, 3, 15, 21)
        for kind in ("touchStart", "touchEnd"):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                "type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": x, "y": y}]})
        text = wait_for_ray_info(self.driver, 3, 15)
        self.assertIn(f"facet {expected[(3, 15)]['facet']}", text)
        self.shot("ray-by-keyboard-and-touch")
        self.assertNoConsoleErrors()

    def test_a_press_on_a_sliders_track_steps_the_angle(self):
        self.browser.open_page(PAGE)
        slider = self.driver.find_element("id", "angle-b1-slider")
        # The middle of the track is 0, a flat facet: a press there steps 10 down to 9.
        ActionChains(self.driver).move_to_element(slider).click().perform()
        self.browser.wait_for_views(2)
        self.assertEqual(self.driver.find_element("id", "angle-b1").get_attribute("value"), "9")
        self.assertSameTable(cli("--angle-b1", "9"))
        # Dragging the thumb still moves the angle as far as it is dragged.
        box = self.driver.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width];", slider)
        thumb = -box[0] / 2 + 8 + (9 + 60) / 120 * (box[0] - 16)
        ActionChains(self.driver).move_to_element_with_offset(slider, thumb, 0).click_and_hold() \
            .move_by_offset(box[0] / 12, 0).release().perform()
        self.browser.wait_for_views(3)
        self.assertGreater(float(self.driver.find_element("id", "angle-b1").get_attribute("value")), 15)
        self.assertNoConsoleErrors()

    def test_defaults_and_stop_do_not_wait_for_a_large_run(self):
        self.browser.open_page(PAGE, "angle-b1=14")
        before = page_table(self.driver)
        set_field(self.driver, "rays", "1501")
        self.assertTrue(self.driver.find_element("id", "stop").is_displayed())
        self.driver.find_element("id", "defaults").click()
        self.assertEqual(self.driver.find_element("id", "angle-b1").get_attribute("value"), "10")
        self.assertEqual(self.driver.find_element("id", "progress-label").text, "tracing 1501 × 1501 rays in the worker")
        self.assertEqual(self.driver.execute_script("return document.getElementById('progress').labels.length"), 1)
        self.shot("large-run-with-stop")
        self.driver.find_element("id", "stop").click()
        self.assertFalse(self.driver.find_element("id", "progress").is_displayed())
        self.assertIn("stopped", self.driver.find_element("id", "status").text)
        self.assertEqual(page_table(self.driver), before, "the last finished view stays")
        # The page goes on: the next change gives its view.
        set_field(self.driver, "rays", "31")
        self.browser.wait_for_views(2)
        self.assertSameTable(cli("--rays", "31"))
        self.assertNoConsoleErrors()


class Clicks(PageTest):
    """A press right after typing: with a field focused, its help shows; a press on any
    control then blurs the field, and the control must still take the click (press and
    release on it, a real pointer through WebDriver's actions). A help text that moved the
    layout between the press and the release lost the click."""

    # What the page saw: at each press, which element had the focus and whether its help
    # showed; each click's target, the click kept from doing anything (a box stays as it is,
    # a fold, a button does nothing), so that every press leaves the page as it was. The
    # window is tall enough to hold the whole form: nothing scrolls, nothing hides a move.
    SET_UP = """
        const seen = window.tolixSeen = {presses: [], clicks: []};
        window.addEventListener('pointerdown', () => {
            const el = document.activeElement;
            const help = el && el.id ? document.getElementById(el.id + '-help') : null;
            seen.presses.push({focused: el, help: Boolean(help && help.checkVisibility({visibilityProperty: true}))});
        }, true);
        window.addEventListener('click', event => {
            seen.clicks.push(event.target);
            event.preventDefault();
            event.stopPropagation();
        }, true);
        for (const fold of document.querySelectorAll('#fields details')) fold.open = true;
        const shown = el => !el.disabled && el.checkVisibility();
        return {
            fields: [...document.querySelectorAll('#fields input:not([type=range]), #fields select')].filter(shown)
                .map(f => [f, f.id, f.tagName === 'SELECT' ? 'select' : f.type, f.value]),
            controls: [...document.querySelectorAll('#controls button, #fields input[type=checkbox], #fields summary')]
                .filter(shown).map(c => [c, c.id || c.textContent]),
            bottom: document.getElementById('controls').getBoundingClientRect().bottom,
        };"""

    # The field focused, with its last character selected to be typed over.
    FOCUS = """
        const [field] = arguments;
        field.focus();
        if (field.type === 'text') field.setSelectionRange(Math.max(0, field.value.length - 1), field.value.length);"""

    # After typing in the field and pressing the control: the field's value, whether the
    # field had the focus and showed its help at the control's press, and whether the last
    # click reached the control.
    AFTER = """
        const [field, control] = arguments;
        const seen = window.tolixSeen;
        const press = seen.presses[seen.presses.length - 1];
        const click = seen.clicks[seen.clicks.length - 1];
        seen.presses = [];
        seen.clicks = [];
        return {value: field.value, focused: press.focused === field && press.help,
                took: click !== undefined && control.contains(click)};"""

    def check_every_control_after_every_field(self, query):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1800, "height": 4000, "deviceScaleFactor": 1, "mobile": False})
        try:
            self.browser.open_page(PAGE, query)
            found = self.driver.execute_script(self.SET_UP)
            self.assertLess(found["bottom"], 4000, "the whole form in the window")
            self.assertGreater(len(found["fields"]), 10)
            lost = []
            for field, name, kind, value in found["fields"]:
                # What a person types: a box its space bar, a list the name of its choice (its
                # type-ahead), a text field its last character again, over itself.
                keys = {"checkbox": [Keys.SPACE], "select": [value]}.get(kind, [value[-1]] if value else ["1", Keys.BACKSPACE])
                for control, control_name in found["controls"]:
                    self.driver.execute_script(self.FOCUS, field)
                    ActionChains(self.driver, duration=0).send_keys(*keys).move_to_element(control).click().perform()
                    after = self.driver.execute_script(self.AFTER, field, control)
                    self.assertEqual(after["value"], value, f"{name} typed back as it was")
                    self.assertTrue(after["focused"], f"{name} had the focus, its help shown, at the press")
                    if not after["took"]:
                        lost.append(f"{control_name} after {name}")
            self.assertEqual(lost, [], "presses that did not reach their control")
            self.assertNoConsoleErrors()
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    # Small runs, as each typed character runs the view again: the fields are the same.
    def test_the_beam_views_controls_take_every_press(self):
        self.check_every_control_after_every_field("rays=11")

    def test_the_pupil_views_controls_take_every_press(self):
        self.check_every_control_after_every_field("view=pupils&pupil-rays=11&band=0.6%3A0.9%3A2&modulation-points=40"
                                                   "&sweep-tips=5")


class CommandLinePicture(PageTest):
    """The command line's SVG as a browser draws it: what an XML parser cannot see."""

    def test_seven_digit_legends_do_not_overrun(self):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "big.svg")
            subprocess.run([TOOL, "--rays", "2001", "-o", picture], capture_output=True, check=True, timeout=300)
            self.browser.open_page(picture, wait=False)
            boxes = self.driver.execute_script("""
                return [...document.querySelectorAll('.legend')].map(g => [...g.children].map(e => {
                    const b = e.getBBox(); return [e.tagName, b.x, b.y, b.width, b.height, e.textContent];
                }));""")
            self.shot("command-line-2001-rays")
        for legend in boxes:
            texts = [b for b in legend if b[0] == "text"]
            marks = [b for b in legend if b[0] in ("rect", "line")]
            for t in texts:
                for m in marks:
                    same_row = abs((t[2] + t[4] / 2) - (m[2] + m[4] / 2)) < 8
                    overlap = m[1] < t[1] + t[3] and t[1] < m[1] + max(m[3], 1)
                    self.assertFalse(same_row and overlap, f"'{t[5]}' runs into the next mark")


if __name__ == "__main__":
    PAGE, TOOL, CONFORMANCE_JS, NATIVE_ANSWERS, SHOTS = (os.path.abspath(a) for a in sys.argv[1:6])
    os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *sys.argv[6:]], verbosity=2)
