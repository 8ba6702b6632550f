#!/usr/bin/env bash
# Builds the native module, its tools, the guide, the benchmarks and the Python package, and
# runs the minimal C host against the module.
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview bench docs python
cmake --preset native
cmake --build --preset native
build/native/examples/minimal_host
