#!/usr/bin/env python3
"""Checks the designer's guide as the build made it.

Usage: check_guide.py GUIDE_MD PICTURES_TXT PICTURE_DIR GUIDE_HTML SHOWN_WIDTH

- guide.md shows exactly the pictures that pictures.txt has the build draw, each linked to
  its own SVG file and with its caption under it (the next paragraph, in italics);
- every picture is a well-formed SVG file, drawn by tolix-preview from the module (its text
  carries the module's own description), with nothing outside the file; drawn for the width
  it is shown at (no wider than SHOWN_WIDTH, its view box its own size), so that no letter
  is shown smaller than 11 pixels; and its title, which says what it shows, is no other
  picture's;
- guide.html holds every picture inside itself, each one a well-formed SVG again, in a
  figure with the same caption and a link to its full size, and refers to no other file or
  address.
"""
import base64
import html.parser
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
SMALLEST_LETTERS = 11.0  # pixels, as shown
failures = []


def fail(message):
    failures.append(message)


def words(text):
    return " ".join(text.split())


def check_svg(name, data, shown_width):
    """The picture's title (the heading's bold lines), or None when it cannot be read."""
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        fail(f"{name}: not well-formed XML: {error}")
        return None
    if root.tag != SVG + "svg":
        fail(f"{name}: the root element is {root.tag}, not an SVG picture")
        return None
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

    # Drawn for the width it is shown at: the guide shows a picture at its own width up to
    # the column's, so a wider one is scaled down, and its letters with it.
    try:
        width = float(root.get("width"))
        box = [float(v) for v in root.get("viewBox", "").split()]
    except (TypeError, ValueError):
        fail(f"{name}: no width in pixels and view box")
        return None
    if width > shown_width:
        fail(f"{name}: drawn {width:g} pixels wide, shown at {shown_width:g}: scaled down by {shown_width / width:.2f}")
    if len(box) != 4 or box[2] != width:
        fail(f"{name}: its view box {root.get('viewBox')} is not its own width of {width:g} pixels")
    scale = min(width, shown_width) / box[2] if len(box) == 4 and box[2] > 0 else 1.0

    small = []  # (size as shown, text)

    def letters(element, inherited):
        size = float(element.get("font-size", inherited))
        text = "".join(element.itertext()).strip()
        if element.tag == SVG + "text" and text and size * scale < SMALLEST_LETTERS:
            small.append((size * scale, text))
        for child in element:
            letters(child, size)

    letters(root, root.get("font-size", "16"))
    if small:
        size, text = min(small)
        fail(f"{name}: {len(small)} texts shown smaller than {SMALLEST_LETTERS:g} pixels, down to {size:.1f} ('{text}')")
    heading = next((g for g in root.iter(SVG + "g") if g.get("class") == "heading"), None)
    title = [words("".join(t.itertext())) for t in heading.iter(SVG + "text")
             if t.get("font-weight") == "bold"] if heading is not None else []
    if not title:
        fail(f"{name}: no title in its heading")
    return " ".join(title)


class Page(html.parser.HTMLParser):
    """The figures of guide.html: each one's id, image, caption and links."""

    def __init__(self):
        super().__init__()
        self.images = []
        self.figures = []
        self.outside = []
        self.caption = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "figure":
            self.figures.append({"id": attrs.get("id", ""), "images": [], "caption": "", "links": []})
        elif tag == "img":
            self.images.append((attrs.get("alt", ""), attrs.get("src", "")))
            if self.figures:
                self.figures[-1]["images"].append(attrs.get("src", ""))
        elif tag == "figcaption":
            self.caption = []
        elif tag == "a" and self.figures and attrs.get("href"):
            self.figures[-1]["links"].append(attrs["href"])
        for key in ("src", "href"):
            value = attrs.get(key)
            if value and not value.startswith(("#", "data:")):
                self.outside.append(value)

    def handle_endtag(self, tag):
        if tag == "figcaption" and self.caption is not None:
            self.figures[-1]["caption"] = words("".join(self.caption))
            self.caption = None

    def handle_data(self, data):
        if self.caption is not None:
            self.caption.append(data)


def main():
    guide_md, pictures_txt, picture_dir, guide_html, shown_width = sys.argv[1:6]
    shown_width = float(shown_width)
    drawn = [line.split(":", 1)[0] for line in pathlib.Path(pictures_txt).read_text(encoding="utf-8").splitlines()
             if re.match(r"^[a-z0-9-]+:", line)]
    source = pathlib.Path(guide_md).read_text(encoding="utf-8")
    shown = re.findall(r"!\[[^\]]*\]\(pictures/([a-z0-9-]+)\.svg\)", source)
    if sorted(set(drawn)) != sorted(set(shown)):
        fail(f"pictures drawn {sorted(set(drawn))} but the guide shows {sorted(set(shown))}")
    if not drawn:
        fail("no pictures at all")

    # In guide.md: each picture a paragraph of its own, linked to its SVG, its caption next.
    captions = {}
    for name, caption in re.findall(r"^\[!\[[^\]]+\]\(pictures/([a-z0-9-]+)\.svg\)\]\(pictures/\1\.svg\)\n\n"
                                    r"\*([^*]+)\*\n", source, re.M):
        captions[name] = words(caption)
    for name in shown:
        if name not in captions:
            fail(f"guide.md: picture {name} is not linked to pictures/{name}.svg, on its own line, "
                 "with its caption in italics in the paragraph under it")
        elif len(captions[name]) < 20:
            fail(f"guide.md: picture {name} has hardly a caption: '{captions[name]}'")

    titles = {}
    for name in drawn:
        path = pathlib.Path(picture_dir, name + ".svg")
        if not path.is_file():
            fail(f"{path}: not drawn")
            continue
        title = check_svg(str(path), path.read_bytes(), shown_width)
        if title:
            titles.setdefault(title, []).append(name)
    for title, names in titles.items():
        if len(names) > 1:
            fail(f"pictures {', '.join(names)} have the same title: '{title}'")

    page = Page()
    page.feed(pathlib.Path(guide_html).read_text(encoding="utf-8"))
    if len(page.images) != len(shown):
        fail(f"guide.html holds {len(page.images)} pictures, guide.md shows {len(shown)}")
    for alt, src in page.images:
        prefix = "data:image/svg+xml;base64,"
        if not src.startswith(prefix):
            fail(f"guide.html: picture '{alt}' is not inside the page")
            continue
        check_svg(f"guide.html picture '{alt}'", base64.b64decode(src[len(prefix):]), shown_width)
    figures = {f["id"].removeprefix("picture-"): f for f in page.figures}
    for name, caption in captions.items():
        figure = figures.get(name)
        if figure is None or len(figure["images"]) != 1:
            fail(f"guide.html: picture {name} is not one picture in a figure of its own")
            continue
        if not figure["caption"].startswith(caption):
            fail(f"guide.html: picture {name}'s caption is '{figure['caption']}', not guide.md's '{caption}'")
        if f"#picture-{name}" not in figure["links"]:
            fail(f"guide.html: picture {name} has no link to its full size")
    if page.outside:
        fail(f"guide.html refers to files or addresses outside it: {page.outside}")

    for message in failures:
        print("FAIL:", message)
    print(f"{len(drawn)} pictures, {len(page.images)} inside guide.html, {len(titles)} titles: "
          f"{'all well-formed, drawn for ' + format(shown_width, 'g') + ' pixels' if not failures else str(len(failures)) + ' faults'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
