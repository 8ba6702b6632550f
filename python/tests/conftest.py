"""The package's tests: the package as built in the build tree (TOLIX_BUILD_DIR, by default
build/native), with libtolix.so of the same build as the independent host."""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("TOLIX_BUILD_DIR", SOURCE_DIR / "build" / "native")).resolve()

sys.path.insert(0, str(BUILD_DIR / "python"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import tolix  # noqa: E402  (the package of BUILD_DIR, nothing installed)

if not Path(tolix.__file__).resolve().is_relative_to(BUILD_DIR):
    raise RuntimeError(f"tolix imported from {tolix.__file__}, not from the build {BUILD_DIR}")

from ctypes_host import NativeModule  # noqa: E402


@pytest.fixture(scope="session")
def build_dir() -> Path:
    return BUILD_DIR


@pytest.fixture(scope="session")
def native() -> NativeModule:
    library = BUILD_DIR / "libtolix.so.1"
    if not library.exists():
        pytest.fail(f"{library} is not built (cmake --build --preset native)")
    return NativeModule(str(library))
