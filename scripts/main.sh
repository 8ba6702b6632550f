#!/usr/bin/env bash
# The main job: build the surface module and run a minimal host against it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset native
cmake --build --preset native
build/native/examples/minimal_host
