"""Puts the web preview together as one self-contained HTML file.

The page's own files (page/), the module's JavaScript glue and its WebAssembly binary (as
base64, compiled in the page: a file:// page may fetch nothing) and the measured ulp
distance from the native module (the data file that tolix_web_conformance writes) go into
one index.html that needs no server and reaches no network.

Usage: assemble_page.py --page DIR --module tolix_web.js --ulps wasm-ulps.json --out index.html
"""

import argparse
import base64
import json
import os
import re


def inline_text(text, what):
    # Script and style elements end at the first "</script" or "</style".
    if re.search(r"</(script|style)", text, re.I):
        raise SystemExit(f"assemble_page: {what} contains a closing tag and cannot be inlined")
    return text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--page", required=True)
    p.add_argument("--module", required=True)
    p.add_argument("--ulps", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()

    read = lambda path: open(path, encoding="utf-8").read()
    page = read(os.path.join(a.page, "index.html"))
    wasm_path = os.path.splitext(a.module)[0] + ".wasm"
    with open(wasm_path, "rb") as f:
        wasm = base64.b64encode(f.read()).decode("ascii")
    try:
        measured = json.loads(read(a.ulps))
        figures = {key: int(measured[key]) for key in
                   ("largest_answer_ulps", "differing_cases", "cases", "largest_trig_ulps")}
    except (ValueError, KeyError, TypeError) as error:
        raise SystemExit(f"assemble_page: {a.ulps} does not hold the measured ulp distances ({error})")
    parts = {
        "@PAGE_CSS@": inline_text(read(os.path.join(a.page, "page.css")), "page.css"),
        "@PAGE_JS@": inline_text(read(os.path.join(a.page, "page.js")), "page.js"),
        "@MODULE_JS@": inline_text(read(a.module), "the module's glue"),
        "@RUNNER_JS@": inline_text(read(os.path.join(a.page, "runner.js")), "runner.js"),
        "@WORKER_JS@": inline_text(read(os.path.join(a.page, "worker.js")), "the worker"),
        "@WASM_BASE64@": wasm,
        "@ULPS@": str(figures["largest_answer_ulps"]),
        "@ULP_CASES@": str(figures["cases"]),
        "@ULP_DIFFERING@": str(figures["differing_cases"]),
        "@TRIG_ULPS@": str(figures["largest_trig_ulps"]),
    }
    for key, value in parts.items():
        if key not in page:
            raise SystemExit(f"assemble_page: index.html has no {key}")
        page = page.replace(key, value)
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
