#!/usr/bin/env bash
# import tolix: the Python package and its wheel, built for Debian's python3 in the native
# build, and its pytest tests run with that python3: the answers of libtolix.so through
# ctypes, byte for byte (the shared table and random rays), what each answer means, bad
# input, two threads at once, the wheel installed offline into a fresh venv, the README's
# venv lines run as written (python/tests/test_readme.py), and the same wheel made by
# `pip wheel .`; the pupil bench's answers beside `tolix-preview pupils --json`,
# and the examples' sweep and tolerance study.
# needs: 10-native
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview python
for module in numpy pytest pybind11 venv ensurepip matplotlib; do
  /usr/bin/python3 -c "import $module" 2>/dev/null || stage_missing "/usr/bin/python3 cannot import $module"
done

cmake --preset native -DTOLIX_PYTHON_PACKAGE=ON
cmake --build --preset native --target tolix tolix_python tolix_wheel tolix_conformance_inputs tolix-preview
TOLIX_BUILD_DIR="$PWD/build/native" /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
