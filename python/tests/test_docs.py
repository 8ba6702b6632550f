"""The Python blocks of docs/python.md run, in order, as a reader would paste them."""

from __future__ import annotations

import math
import re
from pathlib import Path

DOC = Path(__file__).resolve().parents[2] / "docs" / "python.md"


def test_the_examples_in_the_guide_run(capsys):
    blocks = re.findall(r"```python\n(.*?)```", DOC.read_text(encoding="utf-8"), flags=re.S)
    assert len(blocks) >= 4
    namespace: dict = {}
    for block in blocks:
        exec(compile(block, str(DOC), "exec"), namespace)
    printed = capsys.readouterr().out
    assert "HIT 1 [1.         0.         0.17632698]" in printed
    # The sweep's last line: at 25 degrees, Snell's law from glass into air at the facet
    # (the module converts degrees with pi as 3.141592654), the thin-prism estimate beside it.
    tilt = 25.0 / 180.0 * 3.141592654
    snell = math.degrees(math.asin(1.5 * math.sin(tilt)) - tilt)
    last = [line for line in printed.splitlines() if line.strip().startswith("25.0")][-1].split()
    assert abs(float(last[1]) - snell) < 1e-4 and float(last[2]) == 12.5 and float(last[3]) > 0


def test_the_pupil_benchs_examples_print_what_the_guide_shows(capsys):
    """Each Python block of "Pupils on a detector" prints the text block after it."""
    section = DOC.read_text(encoding="utf-8").split("## Pupils on a detector", 1)[1]
    pairs = re.findall(r"```python\n(.*?)```\s*```text\n(.*?)```", section, flags=re.S)
    assert len(pairs) >= 4
    namespace: dict = {}
    for code, shown in pairs:
        exec(compile(code, str(DOC), "exec"), namespace)
        assert capsys.readouterr().out == shown


def test_the_defaults_the_guide_and_the_help_name_are_the_benchs():
    """Where the guide and tolix.pupils' own help say what an option left out is, it is."""
    import ast

    import tolix

    defaults = {k: row["default"] for k, row in tolix.pupils.options().items()}
    texts = {
        "docs/python.md": DOC.read_text(encoding="utf-8").split("keeps the command line's default", 1)[1]
        .split("lists them all", 1)[0],
        "tolix.pupils": tolix.pupils.__doc__.split("keeps its default", 1)[1].split("lists them", 1)[0],
    }
    for where, text in texts.items():
        named = re.findall(r"`+([a-z_0-9]+)=([^`]+)`+", text)
        assert len(named) >= 6, where
        for keyword, value in named:
            assert ast.literal_eval(value) == defaults[keyword], f"{where}: {keyword}={value}"
