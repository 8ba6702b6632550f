"""The README's lines that install the wheel into a virtual environment and trace a ray, run
exactly as written, in a fresh folder whose dist/ holds the wheel, with another python3 first
on PATH (as pyenv's or conda's is on many machines): the lines name Debian's interpreter, for
which the wheel is built, and work whatever else is there."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
from pathlib import Path

README = Path(__file__).resolve().parents[2] / "README.md"

OTHER_PYTHON = """#!/bin/sh
echo "another python3, without Debian's numpy, ran: $0 $*" >&2
exit 3
"""


def venv_lines() -> str:
    blocks = [b for b in re.findall(r"```sh\n(.*?)```", README.read_text(encoding="utf-8"), flags=re.S) if "venv" in b]
    assert len(blocks) == 1, "one block of the README installs the wheel into a venv"
    return blocks[0]


def test_the_readmes_venv_lines_run_as_written(build_dir, tmp_path):
    lines = venv_lines()
    assert "--no-index dist/tolix-*.whl" in lines
    wheels = sorted((build_dir / "python" / "dist").glob("tolix-*.whl"))
    assert len(wheels) == 1, wheels
    (tmp_path / "dist").mkdir()
    shutil.copy(wheels[0], tmp_path / "dist")
    other = tmp_path / "other-python" / "bin"
    other.mkdir(parents=True)
    for name in ("python3", "python", "pip", "pip3"):
        (other / name).write_text(OTHER_PYTHON)
        (other / name).chmod(0o755)
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VIRTUAL_ENV")}
    environment["PATH"] = f"{other}{os.pathsep}{environment.get('PATH', '')}"
    run = subprocess.run(["bash", "-euo", "pipefail", "-c", lines], cwd=tmp_path, env=environment,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "another python3" not in run.stderr
    # The README's ray, traced by the installed package: onto facet 1.
    assert run.stdout.splitlines()[-1].startswith("TraceResult(status=HIT, facet=1, "), run.stdout
    # The venv is one of Debian's interpreter.
    base = subprocess.run([str(tmp_path / "venv" / "bin" / "python"), "-c", "import sys; print(sys.base_prefix)"],
                          env=environment, capture_output=True, text=True, check=True).stdout.strip()
    assert base == "/usr"
