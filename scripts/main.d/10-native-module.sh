#!/usr/bin/env bash
# Builds the native module and runs the minimal C host against it.
set -euo pipefail
scripts/install-deps.sh build preview bench docs release
cmake --preset native
cmake --build --preset native
build/native/examples/minimal_host
