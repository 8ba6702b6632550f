"""The wheel as a user installs it: into a fresh virtual environment made by the system's
python3 (with its site packages, for numpy), offline, and then imported and traced from
outside the source tree, with the build's answers."""

from __future__ import annotations

import hashlib
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import tolix

SCRIPT = r"""
import json, pathlib, pydoc, sys
import numpy as np
import tolix
package = pathlib.Path(tolix.__file__).parent
starts = np.array([[0.5, 0.2, -3.0], [0.3, 0.3, -3.0], [-0.1, 0.7, -3.0]])
r = tolix.Pyramid(angle_b2=14.0).trace(starts, [0.0, 0.0, 1.0], fail_code=9, generator=tolix.Generator())
print(json.dumps({
    "prefix": sys.prefix,
    "package": str(package),
    "version": tolix.__version__,
    "files": sorted(p.name for p in package.iterdir() if p.name != "__pycache__"),
    "answers": [getattr(r, k).tobytes().hex() for k in ("hit", "normal", "path_length", "direction", "facet", "status", "result")],
    "help": pydoc.render_doc(tolix.Pyramid.trace, renderer=pydoc.plaintext),
}))
"""


def project_version(source_dir: Path) -> str:
    text = (source_dir / "CMakeLists.txt").read_text()
    return re.search(r"project\(tolix VERSION ([0-9.]+)", text).group(1)


@pytest.fixture(scope="module")
def wheel(build_dir) -> Path:
    given = os.environ.get("TOLIX_WHEEL")
    wheels = [Path(given)] if given else sorted((build_dir / "python" / "dist").glob("tolix-*.whl"))
    if len(wheels) != 1:
        pytest.fail(f"expected one wheel in {build_dir / 'python' / 'dist'} (cmake --build --target tolix_wheel), found {wheels}")
    return wheels[0]


def test_the_wheel_installs_offline_into_a_fresh_venv_and_traces(wheel, tmp_path):
    source_dir = Path(__file__).resolve().parents[2]
    version = project_version(source_dir)
    assert wheel.name.startswith(f"tolix-{version}-cp{sys.version_info.major}{sys.version_info.minor}-")
    checksum = wheel.with_name(wheel.name + ".sha256").read_text().split()
    assert checksum == [hashlib.sha256(wheel.read_bytes()).hexdigest(), wheel.name]

    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    subprocess.run([str(python), "-m", "pip", "install", "--no-index", "--disable-pip-version-check", str(wheel)],
                   check=True, capture_output=True)
    # From an empty folder, with nothing of the source or the build tree on the path.
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([str(python), "-c", SCRIPT], cwd=tmp_path, env=environment, check=True,
                         capture_output=True, text=True)
    installed = json.loads(run.stdout)

    assert Path(installed["package"]).is_relative_to(venv)
    assert installed["version"] == version == tolix.__version__
    assert {"__init__.py", "__init__.pyi", "_tolix.pyi", "py.typed"} <= set(installed["files"])
    assert any(name.startswith("_tolix.cpython-") for name in installed["files"])
    assert "Trace rays through the pyramid" in installed["help"] and "fail_code" in installed["help"]

    starts = np.array([[0.5, 0.2, -3.0], [0.3, 0.3, -3.0], [-0.1, 0.7, -3.0]])
    here = tolix.Pyramid(angle_b2=14.0).trace(starts, [0.0, 0.0, 1.0], fail_code=9, generator=tolix.Generator())
    names = ("hit", "normal", "path_length", "direction", "facet", "status", "result")
    assert installed["answers"] == [getattr(here, k).tobytes().hex() for k in names]
