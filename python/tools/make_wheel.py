"""Packs the built package (python/ of a build tree) into a wheel for the interpreter that
runs this script, with a .sha256 file beside it. The standard library alone: a machine
with nothing but its distribution's python3 can make it.

    python3 make_wheel.py --package BUILD/python/tolix --version 1.0.0 --out DIR
                          --pyproject pyproject.toml [--strip STRIP]

The wheel holds tolix/ (the Python files, the type hints and the one extension, which holds
the module's core and, where the build has it, the pupil bench, stripped of debug
information when --strip names a strip program) and tolix-<version>.dist-info/, its
metadata from the [project] table of pyproject.toml (the readme and LICENSE beside it), its
version from the build (the one of project() in CMakeLists.txt). Its tags are the
interpreter's (cp311-cp311-linux_x86_64 for Debian 12's python3 on x86-64);
the extension must carry this interpreter's suffix, or no wheel is made. Every entry is
dated SOURCE_DATE_EPOCH (1980-01-01 without it), so the same build gives the same bytes.
"""

from __future__ import annotations

import argparse
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import time
import tomllib
import zipfile
from pathlib import Path

PACKAGE = "tolix"
PYTHON_FILES = ("__init__.py", "__init__.pyi", "_tolix.pyi", "py.typed")
# tolix.pupils, where the build has the pupil bench (its module lies in the extension).
PUPIL_FILES = ("pupils.py", "pupils.pyi")


def tags() -> str:
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    if sys.implementation.name != "cpython":
        raise SystemExit(f"make_wheel: {sys.implementation.name} is not CPython, whose extension this is")
    abi = interpreter + getattr(sys, "abiflags", "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{abi}-{platform}"


def record_hash(data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"sha256={digest}"


def metadata(project: dict, version: str, root: Path) -> str:
    """The METADATA file (core metadata 2.1) from pyproject.toml's [project] table."""
    if project.get("name") != PACKAGE:
        raise SystemExit(f"make_wheel: pyproject.toml names {project.get('name')!r}, not {PACKAGE!r}")
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {PACKAGE}",
        f"Version: {version}",
        f"Summary: {project['description']}",
        f"License: {project['license']['text']}",
        f"Requires-Python: {project['requires-python']}",
        *(f"Requires-Dist: {d}" for d in project.get("dependencies", [])),
        *(f"Classifier: {c}" for c in project.get("classifiers", [])),
    ]
    readme = project.get("readme")
    if readme is None:
        return "\n".join(lines) + "\n"
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + (root / readme).read_text(encoding="utf-8")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package", type=Path, required=True, help="the built package folder (…/python/tolix)")
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--pyproject", type=Path, required=True, help="the project's pyproject.toml")
    parser.add_argument("--strip", help="the strip program for the extension's copy")
    args = parser.parse_args()
    project = tomllib.loads(args.pyproject.read_text(encoding="utf-8"))["project"]
    root = args.pyproject.parent

    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    extension = args.package / f"_tolix{suffix}"
    if not extension.is_file():
        found = sorted(p.name for p in args.package.glob("_tolix*"))
        raise SystemExit(f"make_wheel: no {extension.name} for {sys.executable} in {args.package} (found: {found})")
    python_files = list(PYTHON_FILES)
    if (args.package / "pupils.py").is_file():
        python_files += PUPIL_FILES
    binaries = [extension]
    for path in [args.package / name for name in python_files] + binaries:
        if not path.is_file():
            raise SystemExit(f"make_wheel: {path} is missing")

    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    dist_info = f"{PACKAGE}-{args.version}.dist-info"
    tag = tags()
    wheel_name = f"{PACKAGE}-{args.version}-{tag}.whl"

    with tempfile.TemporaryDirectory() as scratch:
        entries: list[tuple[str, bytes, int]] = []  # path in the wheel, contents, mode
        for name in python_files:
            entries.append((f"{PACKAGE}/{name}", (args.package / name).read_bytes(), 0o644))
        for binary in binaries:
            shipped = Path(scratch) / binary.name
            shutil.copyfile(binary, shipped)
            if args.strip:
                subprocess.run([args.strip, "--strip-unneeded", str(shipped)], check=True)
            entries.append((f"{PACKAGE}/{binary.name}", shipped.read_bytes(), 0o755))
        entries.append((f"{dist_info}/METADATA", metadata(project, args.version, root).encode(), 0o644))
        wheel = f"Wheel-Version: 1.0\nGenerator: tolix make_wheel.py\nRoot-Is-Purelib: false\nTag: {tag}\n"
        entries.append((f"{dist_info}/WHEEL", wheel.encode(), 0o644))
        entries.append((f"{dist_info}/top_level.txt", f"{PACKAGE}\n".encode(), 0o644))
        entries.append((f"{dist_info}/LICENSE", (root / "LICENSE").read_bytes(), 0o644))
        record = "".join(f"{path},{record_hash(data)},{len(data)}\n" for path, data, _ in entries)
        record += f"{dist_info}/RECORD,,\n"
        entries.append((f"{dist_info}/RECORD", record.encode(), 0o644))

        args.out.mkdir(parents=True, exist_ok=True)
        for old in args.out.glob(f"{PACKAGE}-*.whl*"):
            old.unlink()
        target = args.out / wheel_name
        partial = args.out / (wheel_name + ".partial")
        with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED) as archive:
            for path, data, mode in entries:
                info = zipfile.ZipInfo(path, date_time=date_time)
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data)
        partial.replace(target)
    digest = hashlib.sha256(target.read_bytes()).hexdigest()
    (args.out / (wheel_name + ".sha256")).write_text(f"{digest}  {wheel_name}\n")
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
