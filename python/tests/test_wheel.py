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
import sysconfig
import zipfile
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
    "pupils": tolix.pupils.separations(separation=None)["centre_px"].tobytes().hex(),
    # What the process holds of the package and of the module, once both are imported.
    "mapped": sorted({line.split()[-1] for line in open("/proc/self/maps")
                      if line.split()[-1].startswith(str(package)) or "libtolix" in line}),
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


SOURCE_DIR = Path(__file__).resolve().parents[2]
NAMES = ("hit", "normal", "path_length", "direction", "facet", "status", "result")


@pytest.fixture(scope="module")
def venv(tmp_path_factory) -> Path:
    """A fresh virtual environment of the system's python3, with its site packages (numpy)."""
    venv = tmp_path_factory.mktemp("venv") / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    return venv


def pip(venv: Path, *arguments: str) -> None:
    subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "--disable-pip-version-check", *arguments],
                   check=True, capture_output=True, cwd=venv)


def run_installed(venv: Path, cwd: Path) -> dict:
    # From an empty folder, with nothing of the source or the build tree on the path.
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([str(venv / "bin" / "python"), "-c", SCRIPT], cwd=cwd, env=environment, check=True,
                         capture_output=True, text=True)
    return json.loads(run.stdout)


def answers_here() -> list[str]:
    starts = np.array([[0.5, 0.2, -3.0], [0.3, 0.3, -3.0], [-0.1, 0.7, -3.0]])
    here = tolix.Pyramid(angle_b2=14.0).trace(starts, [0.0, 0.0, 1.0], fail_code=9, generator=tolix.Generator())
    return [getattr(here, k).tobytes().hex() for k in NAMES]


def test_the_wheel_installs_offline_into_a_fresh_venv_and_traces(wheel, venv, tmp_path):
    version = project_version(SOURCE_DIR)
    assert wheel.name.startswith(f"tolix-{version}-cp{sys.version_info.major}{sys.version_info.minor}-")
    checksum = wheel.with_name(wheel.name + ".sha256").read_text().split()
    assert checksum == [hashlib.sha256(wheel.read_bytes()).hexdigest(), wheel.name]

    pip(venv, "install", "--no-index", str(wheel))
    installed = run_installed(venv, tmp_path)
    assert Path(installed["package"]).is_relative_to(venv)
    assert installed["version"] == version == tolix.__version__
    # One extension, with the pupil bench in it: no library of the module beside it.
    extension = f"_tolix{sysconfig.get_config_var('EXT_SUFFIX')}"
    assert installed["files"] == sorted(
        ["__init__.py", "__init__.pyi", "_tolix.pyi", "py.typed", "pupils.py", "pupils.pyi", extension])
    assert installed["mapped"] == [str(Path(installed["package"]) / extension)]
    assert "Trace rays through the pyramid" in installed["help"] and "fail_code" in installed["help"]
    assert installed["answers"] == answers_here()
    assert installed["pupils"] == tolix.pupils.separations()["centre_px"].tobytes().hex()


def test_pip_builds_the_same_wheel_from_pyproject(wheel, venv, tmp_path):
    """What `pip wheel .` makes elsewhere (here offline, with the machine's pybind11): the
    same package, with the same answers."""
    pip(venv, "wheel", "--no-index", "--no-build-isolation", "--no-deps", "-w", str(tmp_path), str(SOURCE_DIR))
    (built,) = tmp_path.glob("tolix-*.whl")
    assert built.name == wheel.name
    with zipfile.ZipFile(built) as ours, zipfile.ZipFile(wheel) as main:
        assert ours.namelist() == main.namelist()
        for name in ours.namelist():
            # The extension's build id differs.
            if not re.search(r"\.so(\.[0-9]+)*$|RECORD$", name):
                assert ours.read(name) == main.read(name), name
    pip(venv, "install", "--no-index", "--force-reinstall", "--no-deps", str(built))
    assert run_installed(venv, tmp_path)["answers"] == answers_here()
