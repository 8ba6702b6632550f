#!/usr/bin/env python3
"""The guide's pictures and guide.html as a browser draws them (headless Chromium, driven
by Debian's python3-selenium with web/tests/browser.py): what only the browser can measure.

Usage: check_guide_layout.py PICTURES_TXT PICTURE_DIR GUIDE_HTML SHOWN_WIDTH SHOTS_DIR

- every text of every picture lies inside the picture, on no other text, and no legend's
  label runs into a mark;
- in guide.html at a window wider than the column, every picture is shown at the width it
  is drawn for, its caption under it; in a narrower window it is fitted to the page, and
  its "Full size" link shows it at that width again, "Fit to the page" fits it back.

Screenshots of each picture and each figure of guide.html land in SHOTS_DIR.
"""
import os
import pathlib
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests"))
from browser import Browser  # noqa: E402

BOXES = """
// As drawn, turned labels too: the picture is its own document, at 1 pixel a pixel.
const box = e => { const b = e.getBoundingClientRect(); return [b.x + scrollX, b.y + scrollY, b.width, b.height]; };
const svg = document.documentElement;
return {
  width: svg.width.baseVal.value, height: svg.height.baseVal.value,
  texts: [...svg.querySelectorAll('text')].filter(t => t.textContent.trim()).map(t => [t.textContent, ...box(t)]),
  legends: [...svg.querySelectorAll('.legend')].map(g => [...g.children].map(e => [e.tagName, e.textContent, ...box(e)])),
};"""


def overlap(a, b):
    """How far two boxes (x, y, width, height) overlap across and down; negative for a gap."""
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]), min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]))


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser(width=1200, height=1000)
        cls.driver = cls.browser.driver
        text = pathlib.Path(PICTURES_TXT).read_text(encoding="utf-8")
        cls.names = [line.split(":", 1)[0] for line in text.splitlines() if re.match(r"^[a-z0-9-]+:", line)]

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def test_every_text_of_every_picture_stands_clear(self):
        self.driver.set_window_size(1200, 1000)
        for name in self.names:
            with self.subTest(picture=name):
                self.driver.get("file://" + os.path.join(PICTURE_DIR, name + ".svg"))
                drawn = self.driver.execute_script(BOXES)
                self.driver.save_screenshot(os.path.join(SHOTS, name + ".png"))
                width, height, texts = drawn["width"], drawn["height"], drawn["texts"]
                for text, x, y, w, h in texts:
                    self.assertTrue(x >= -0.5 and y >= -0.5 and x + w <= width + 0.5 and y + h <= height + 0.5,
                                    f"'{text}' ({x:.0f}, {y:.0f}, {w:.0f} x {h:.0f}) runs outside the "
                                    f"{width:.0f} x {height:.0f} picture")
                for i, a in enumerate(texts):
                    for b in texts[i + 1:]:
                        across, down = overlap(a[1:], b[1:])
                        self.assertFalse(across > 1.0 and down > 2.0, f"'{a[0]}' and '{b[0]}' overlap")
                for legend in drawn["legends"]:
                    marks = [e for e in legend if e[0] in ("rect", "line", "circle")]
                    for label in (e for e in legend if e[0] == "text"):
                        for mark in marks:
                            across, down = overlap(label[2:], mark[2:])
                            self.assertFalse(across > 0.5 and down > 0.5, f"'{label[1]}' runs into a mark")

    def figures(self):
        return self.driver.execute_script("""
            return [...document.querySelectorAll('figure.picture')].map(f => {
                const img = f.querySelector('img').getBoundingClientRect();
                const caption = f.querySelector('figcaption').getBoundingClientRect();
                return {id: f.id, drawn: Number(f.querySelector('img').getAttribute('width')), shown: img.width,
                        img_bottom: img.bottom, caption_top: caption.top, caption_height: caption.height,
                        scrolls: f.scrollWidth > f.clientWidth};
            });""")

    def test_guide_html_shows_each_picture_at_its_width_with_its_caption(self):
        self.driver.set_window_size(1200, 1000)
        self.driver.get("file://" + GUIDE_HTML)
        figures = self.figures()
        self.assertEqual(sorted(f["id"] for f in figures), sorted("picture-" + n for n in self.names))
        for f in figures:
            with self.subTest(figure=f["id"]):
                self.assertLessEqual(f["drawn"], SHOWN_WIDTH)
                self.assertAlmostEqual(f["shown"], f["drawn"], delta=0.5)
                self.assertGreaterEqual(f["caption_top"], f["img_bottom"] - 0.5)
                self.assertGreater(f["caption_height"], 10)
                element = self.driver.find_element("id", f["id"])
                self.driver.execute_script("arguments[0].scrollIntoView()", element)
                element.screenshot(os.path.join(SHOTS, "guide-" + f["id"] + ".png"))

    def test_a_narrow_page_fits_a_picture_and_its_link_shows_it_full_size(self):
        self.driver.set_window_size(600, 900)
        self.driver.get("file://" + GUIDE_HTML)
        first = self.names[0]
        before = next(f for f in self.figures() if f["id"] == "picture-" + first)
        self.assertLess(before["shown"], before["drawn"] - 100)
        self.driver.find_element("css selector", f"#picture-{first} a.full").click()
        after = next(f for f in self.figures() if f["id"] == "picture-" + first)
        self.assertAlmostEqual(after["shown"], after["drawn"], delta=0.5)
        self.assertTrue(after["scrolls"])
        self.driver.find_element("css selector", f"#picture-{first} a.fit").click()
        fitted = next(f for f in self.figures() if f["id"] == "picture-" + first)
        self.assertAlmostEqual(fitted["shown"], before["shown"], delta=0.5)


if __name__ == "__main__":
    PICTURES_TXT, PICTURE_DIR, GUIDE_HTML = (os.path.abspath(a) for a in sys.argv[1:4])
    SHOWN_WIDTH = float(sys.argv[4])
    SHOTS = os.path.abspath(sys.argv[5])
    os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *sys.argv[6:]], verbosity=2)
