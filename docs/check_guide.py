#!/usr/bin/env python3
"""Checks the designer's guide as the build made it.

Usage: check_guide.py GUIDE_MD PICTURES_TXT PICTURE_DIR GUIDE_HTML

- guide.md shows exactly the pictures that pictures.txt has the build draw;
- every picture is a well-formed SVG file, drawn by tolix-preview from the module (its title
  carries the module's own description) and with nothing outside the file;
- guide.html holds every picture inside itself, each one a well-formed SVG again, and
  refers to no other file or address.
"""
import base64
import html.parser
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
failures = []


def fail(message):
    failures.append(message)


def check_svg(name, data):
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        fail(f"{name}: not well-formed XML: {error}")
        return
    if root.tag != SVG + "svg":
        fail(f"{name}: the root element is {root.tag}, not an SVG picture")
        return
    if not root.get("viewBox") and not (root.get("width") and root.get("height")):
        fail(f"{name}: no size (viewBox or width and height)")
    texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
    if "tolix_v1.0" not in texts:
        fail(f"{name}: not drawn by tolix-preview from the module (no 'tolix_v1.0' in its text)")
    for element in root.iter():
        for key, value in element.attrib.items():
            if key.endswith("href") and not value.startswith("#"):
                fail(f"{name}: refers to {value} outside the file")
    if len(list(root.iter())) < 20:
        fail(f"{name}: hardly anything drawn ({len(list(root.iter()))} elements)")


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.images = []
        self.outside = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img":
            self.images.append((attrs.get("alt", ""), attrs.get("src", "")))
        for key in ("src", "href"):
            value = attrs.get(key)
            if value and not value.startswith(("#", "data:")):
                self.outside.append(value)


def main():
    guide_md, pictures_txt, picture_dir, guide_html = sys.argv[1:5]
    drawn = [line.split(":", 1)[0] for line in pathlib.Path(pictures_txt).read_text().splitlines()
             if re.match(r"^[a-z0-9-]+:", line)]
    shown = re.findall(r"!\[[^\]]*\]\(pictures/([a-z0-9-]+)\.svg\)", pathlib.Path(guide_md).read_text())
    if sorted(set(drawn)) != sorted(set(shown)):
        fail(f"pictures drawn {sorted(set(drawn))} but the guide shows {sorted(set(shown))}")
    if not drawn:
        fail("no pictures at all")
    for name in drawn:
        path = pathlib.Path(picture_dir, name + ".svg")
        if not path.is_file():
            fail(f"{path}: not drawn")
            continue
        check_svg(str(path), path.read_bytes())

    page = Page()
    page.feed(pathlib.Path(guide_html).read_text(encoding="utf-8"))
    if len(page.images) != len(shown):
        fail(f"guide.html holds {len(page.images)} pictures, guide.md shows {len(shown)}")
    for alt, src in page.images:
        prefix = "data:image/svg+xml;base64,"
        if not src.startswith(prefix):
            fail(f"guide.html: picture '{alt}' is not inside the page")
            continue
        check_svg(f"guide.html picture '{alt}'", base64.b64decode(src[len(prefix):]))
    if page.outside:
        fail(f"guide.html refers to files or addresses outside it: {page.outside}")

    for message in failures:
        print("FAIL:", message)
    print(f"{len(drawn)} pictures, {len(page.images)} inside guide.html: "
          f"{'all well-formed' if not failures else str(len(failures)) + ' faults'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
