#!/usr/bin/env python3
"""Writes guide.html: the designer's guide as one HTML file with every picture inside it.

Usage: guide_html.py GUIDE_MD PICTURE_DIR VERSION SHOWN_WIDTH OUTPUT_HTML

Each picture of guide.md is a paragraph of its own, the image linked to its SVG file, and
the paragraph after it, in italics, is its caption. Here each becomes a figure: the SVG
itself as the image's source (a data: URI, so the page needs no other file and fetches
nothing), its caption under it, and a link that shows it at its full size (the size it is
drawn at) where the page is narrower, without leaving the page. The text column is
SHOWN_WIDTH pixels wide, the width the pictures are drawn for.
"""
import base64
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; line-height: 1.45; max-width: {width}px; margin: 2em auto; padding: 0 1em; color: #222; }}
h1, h2, h3 {{ line-height: 1.2; }}
code, pre {{ font-family: monospace; background: #f4f4f4; }}
pre {{ padding: 0.6em; overflow-x: auto; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }}
th {{ background: #eee; }}
figure.picture {{ margin: 1.5em 0; }}
figure.picture img {{ display: block; max-width: 100%; height: auto; border: 1px solid #ddd; box-sizing: border-box; }}
figure.picture:target {{ overflow-x: auto; }}
figure.picture:target img {{ max-width: none; }}
figure.picture figcaption {{ font-style: italic; margin-top: 0.4em; }}
figure.picture .fit, figure.picture:target .full {{ display: none; }}
figure.picture:target .fit {{ display: inline; }}
figure.picture .size {{ font-style: normal; font-size: 0.9em; margin-left: 0.5em; }}
.version {{ color: #666; }}
</style>
</head>
<body>
<p class="version">{title}</p>
{body}
</body>
</html>
"""

# A picture's paragraph and its caption's, as Markdown writes them.
PICTURE = re.compile(r'<p><a href="pictures/(?P<name>[a-z0-9-]+)\.svg"><img alt="(?P<alt>[^"]*)" '
                     r'src="pictures/(?P=name)\.svg" ?/?></a></p>\s*<p><em>(?P<caption>(?:(?!</em>).)+)</em></p>',
                     re.S)

FIGURE = """<figure class="picture" id="picture-{name}">
<span id="fit-{name}"></span>
<a href="#picture-{name}" title="Show at full size"><img alt="{alt}" src="data:image/svg+xml;base64,{data}" width="{width}" height="{height}"></a>
<figcaption>{caption} <a class="size full" href="#picture-{name}">Full size</a><a class="size fit" href="#fit-{name}">Fit to the page</a></figcaption>
</figure>"""


def main():
    guide_md, picture_dir, version, shown_width, output = sys.argv[1:6]
    source = pathlib.Path(guide_md).read_text(encoding="utf-8")
    body = markdown.markdown(source, extensions=["tables", "fenced_code", "toc"], output_format="html")

    def figure(match):
        name = match.group("name")
        svg = pathlib.Path(picture_dir, name + ".svg")
        if not svg.is_file():
            sys.exit(f"guide_html: the guide shows {svg}, which the build has not drawn")
        root = ET.fromstring(svg.read_bytes())
        data = base64.b64encode(svg.read_bytes()).decode("ascii")
        return FIGURE.format(name=name, alt=match.group("alt"), data=data, width=root.get("width"),
                             height=root.get("height"), caption=" ".join(match.group("caption").split()))

    body = PICTURE.sub(figure, body)
    loose = re.findall(r'<img [^>]*src="(?!data:)[^"]*"', body)
    if loose:
        sys.exit("guide_html: pictures that are not the build's own, or lack their link or their caption "
                 f"(the next paragraph, in italics): {loose}")
    title = html.escape(f"tolix {version}: the designer's guide")
    pathlib.Path(output).write_text(PAGE.format(title=title, width=int(shown_width), body=body), encoding="utf-8")


if __name__ == "__main__":
    main()
