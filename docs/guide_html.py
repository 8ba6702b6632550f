#!/usr/bin/env python3
"""Writes guide.html: the designer's guide as one HTML file with every picture inside it.

Usage: guide_html.py GUIDE_MD PICTURE_DIR VERSION OUTPUT_HTML

Each Markdown image pictures/<name>.svg becomes an <img> whose source is the SVG itself
(a data: URI), so the page needs no other file and fetches nothing.
"""
import base64
import html
import pathlib
import re
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; line-height: 1.45; max-width: 60em; margin: 2em auto; padding: 0 1em; color: #222; }}
h1, h2, h3 {{ line-height: 1.2; }}
code, pre {{ font-family: monospace; background: #f4f4f4; }}
pre {{ padding: 0.6em; overflow-x: auto; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }}
th {{ background: #eee; }}
img {{ max-width: 100%; height: auto; border: 1px solid #ddd; }}
.version {{ color: #666; }}
</style>
</head>
<body>
<p class="version">{title}</p>
{body}
</body>
</html>
"""

IMAGE = re.compile(r'<img alt="([^"]*)" src="pictures/([a-z0-9-]+)\.svg" ?/?>')


def main():
    guide_md, picture_dir, version, output = sys.argv[1:5]
    source = pathlib.Path(guide_md).read_text(encoding="utf-8")
    body = markdown.markdown(source, extensions=["tables", "fenced_code", "toc"], output_format="html")

    def inline(match):
        alt, name = match.group(1), match.group(2)
        svg = pathlib.Path(picture_dir, name + ".svg")
        if not svg.is_file():
            sys.exit(f"guide_html: the guide shows {svg}, which the build has not drawn")
        data = base64.b64encode(svg.read_bytes()).decode("ascii")
        return f'<img alt="{alt}" src="data:image/svg+xml;base64,{data}">'

    body = IMAGE.sub(inline, body)
    outside = re.findall(r'<img [^>]*src="(?!data:)[^"]*"', body)
    if outside:
        sys.exit(f"guide_html: pictures that are not the build's own: {outside}")
    title = html.escape(f"tolix {version}: the designer's guide")
    pathlib.Path(output).write_text(PAGE.format(title=title, body=body), encoding="utf-8")


if __name__ == "__main__":
    main()
