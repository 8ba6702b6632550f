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
        "from typing import Any, Literal",
        "",
        "def options() -> dict[str, dict[str, Any]]: ...",
    ]
    for name, (leave_out, first) in FUNCTIONS.items():
        keywords = [f"    {row['name'].replace('-', '_')}: {hint(row)} = {row['default']!r},"
                    for row in rows if row["name"].replace("-", "_") not in leave_out]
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
