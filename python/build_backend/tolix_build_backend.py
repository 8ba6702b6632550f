"""The build backend that pyproject.toml names: the wheel made as scripts/main.sh makes it.

CMake configures the core and python/ alone (TOLIX_WHEEL_ONLY) for the interpreter that runs
the build, in build/wheel-<interpreter>/ of the source tree, builds the target tolix_wheel
(python/tools/make_wheel.py) and hands the wheel over. The standard library alone, besides
CMake, a C++20 compiler and pybind11.
"""

from __future__ import annotations

import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]


def _version() -> str:
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(tolix VERSION ([0-9.]+)", text).group(1)


def _pybind11_dir() -> list[str]:
    try:
        import pybind11
    except ImportError:
        return []  # CMake looks for pybind11 where it is installed
    cmake_dir = Path(pybind11.get_cmake_dir())
    return [f"-Dpybind11_DIR={cmake_dir}"] if (cmake_dir / "pybind11Config.cmake").is_file() else []


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    build = SOURCE / "build" / f"wheel-{tag}"
    with tempfile.TemporaryDirectory() as out:
        configure = [
            "cmake", "-S", str(SOURCE), "-B", str(build),
            "-DTOLIX_WHEEL_ONLY=ON", "-DBUILD_TESTING=OFF", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
            f"-DPython_EXECUTABLE={sys.executable}", f"-DTOLIX_WHEEL_DIR={out}",
            *_pybind11_dir(),
        ]
        if not (build / "CMakeCache.txt").exists() and shutil.which("ninja") and "CMAKE_GENERATOR" not in os.environ:
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True, stdout=sys.stderr)
        subprocess.run(["cmake", "--build", str(build), "--target", "tolix_wheel"], check=True, stdout=sys.stderr)
        (wheel,) = Path(out).glob("tolix-*.whl")
        shutil.move(str(wheel), os.path.join(wheel_directory, wheel.name))
        return wheel.name


def build_sdist(sdist_directory, config_settings=None):
    """The source tree as git holds it (or, outside a clone, without its build outputs)."""
    name = f"tolix-{_version()}"
    try:
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=SOURCE, check=True, capture_output=True).stdout
        files = [f for f in listed.decode().split("\0") if f and (SOURCE / f).is_file()]
    except (OSError, subprocess.CalledProcessError):
        skip = {"build", "dist", "out", ".git"}
        files = [str(p.relative_to(SOURCE)) for p in SOURCE.rglob("*")
                 if p.is_file() and p.relative_to(SOURCE).parts[0] not in skip]
    info = f"Metadata-Version: 2.1\nName: tolix\nVersion: {_version()}\n".encode()
    path = Path(sdist_directory) / f"{name}.tar.gz"
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        for file in sorted(files):
            archive.add(SOURCE / file, arcname=f"{name}/{file}", recursive=False)
        entry = tarfile.TarInfo(f"{name}/PKG-INFO")
        entry.size = len(info)
        archive.addfile(entry, io.BytesIO(info))
    return path.name
