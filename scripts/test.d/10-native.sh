#!/usr/bin/env bash
# The native build: unit tests, entry-point tests, the export check, the minimal host, the
# preview and the pupil bench, the guide, the layers; the benchmarks and the Python package
# built (their own stages and scripts/bench.sh run them).
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview bench docs python
cmake --preset native
cmake --build --preset native
ctest --preset native -j "$(nproc)"
