"""Writes tolix/pupils.pyi, the type hints of tolix.pupils, from the pupil view's option
table as the built extension hands it over: every option a keyword with its type and
default, so a new option of the table needs no edit here or in the package.

    python3 make_pupils_stub.py --extension BUILD/python/tolix/_tolix.<suffix> --out BUILD/python/tolix/pupils.pyi

The standard library alone: the pupil bench's module is loaded from the package's extension
(its table needs no numpy).
"""

from __future__ import annotations

import argparse
import importlib.machinery
import importlib.util
import os
import re
import sys
import tempfile
from pathlib import Path

# The functions of tolix.pupils: the keywords each leaves out, and what it takes first.
FUNCTIONS = {
    "run": ((), ""),
    "pupil_images": ((), ""),
    "separations": ((), ""),
    "band": ((), ""),
    "modulation_response": ((), ""),
    "solve": (("separation",), "separation: float,"),
    "monte_carlo": (("tolerance",), ""),
}


def load(path: Path):
    """The pupil bench's module of the extension, as a top-level module _pupils (its init is
    PyInit__pupils), without the package."""
    loader = importlib.machinery.ExtensionFileLoader("_pupils", str(path))
    spec = importlib.util.spec_from_file_location("_pupils", str(path), loader=loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def facet_groups(keywords: list[str]) -> dict[str, str]:
    """The keyword that sets the four facets of a face at once, by its first facet's: STEM
    before STEM1 for the numbers STEM1 to STEM4, as tolix.pupils has them (the tests compare
    these hints with its signatures)."""
    stems: dict[str, set[int]] = {}
    for keyword in keywords:
        named = re.fullmatch(r"(.*\D)([1-4])", keyword)
        if named:
            stems.setdefault(named[1], set()).add(int(named[2]))
    return {stem + "1": stem for stem, facets in stems.items() if facets == {1, 2, 3, 4} and stem not in keywords}


def hint(row: dict) -> str:
    kinds = {"number": "float", "whole": "int", "flag": "bool", "text": "str"}
    if row["kind"] == "tuple":
        text = f"tuple[{', '.join(kinds[p] for p in row['parts'])}]"
    elif row["kind"] == "choice":
        text = f"Literal[{', '.join(repr(c) for c in row['choices'])}]"
    else:
        text = kinds[row["kind"]]
    return text + " | None" if row["optional"] else text


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--extension", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()
    table = load(args.extension).view_table()
    rows = [row for row in table["options"] if row["in_page"]]

    lines = [
        "# The type hints of tolix.pupils, written by python/tools/make_pupils_stub.py from the",
        "# pupil view's option table.",
        "import os",
        "from collections.abc import Mapping",
        "from typing import Any, Literal",
        "",
        "def options() -> dict[str, dict[str, Any]]: ...",
    ]
    numbers = [row["name"].replace("-", "_") for row in rows if row["kind"] == "number" and not row["optional"]]
    groups = facet_groups(numbers)
    for name, (leave_out, first) in FUNCTIONS.items():
        # A design to start from, before the options, where the view's JSON is one.
        keywords = ["    design: str | os.PathLike[str] | Mapping[str, Any] | None = None,"] if table["takes_design"] else []
        for row in rows:
            keyword = row["name"].replace("-", "_")
            if keyword in leave_out:
                continue
            if keyword in groups:
                keywords.append(f"    {groups[keyword]}: float | tuple[float, float, float, float] | None = None,")
            keywords.append(f"    {keyword}: {hint(row)} = {row['default']!r},")
        lines += [f"def {name}(", *([f"    {first}"] if first else []), "    *,", *keywords, ") -> dict[str, Any]: ..."]
    text = "\n".join(lines) + "\n"
    compile(text, str(args.out), "exec")  # a stub that does not parse is not written
    if not args.out.exists() or args.out.read_text(encoding="utf-8") != text:
        # Whole or not at all: written beside it, then renamed over it.
        handle, partial = tempfile.mkstemp(dir=args.out.parent, prefix=f".{args.out.name}.", suffix=".partial")
        try:
            with os.fdopen(handle, "w", encoding="utf-8") as f:
                f.write(text)
            os.chmod(partial, 0o644)
            os.replace(partial, args.out)
        except BaseException:
            os.unlink(partial)
            raise
    return 0


if __name__ == "__main__":
    sys.exit(main())
