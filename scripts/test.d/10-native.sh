#!/usr/bin/env bash
# The native build: unit tests, entry-point tests, the export check, the minimal host.
set -euo pipefail
scripts/install-deps.sh build preview bench docs release
cmake --preset native
cmake --build --preset native
ctest --preset native -j "$(nproc)"
