#!/usr/bin/env bash
# The Python package's wheel for this machine's /usr/bin/python3 (Debian's) in dist/, with its
# .sha256: `/usr/bin/python3 -m venv --system-site-packages VENV && VENV/bin/pip install
# --no-index dist/tolix-*.whl` installs it offline (numpy from Debian's python3-numpy).
# needs: 10-native-module
set -euo pipefail
source scripts/lib/stage.sh
cmake --preset native -DTOLIX_PYTHON_PACKAGE=ON
cmake --build --preset native --target tolix_wheel
mkdir -p dist
rm -f dist/tolix-*.whl dist/tolix-*.whl.sha256
cp build/native/python/dist/tolix-*.whl build/native/python/dist/tolix-*.whl.sha256 dist/
(cd dist && sha256sum -c tolix-*.whl.sha256)
