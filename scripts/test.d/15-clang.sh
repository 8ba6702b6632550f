#!/usr/bin/env bash
# The native build once more with clang, every warning an error, and its tests: the module
# is warning-clean under both compilers and gives the same answers from both (the guide,
# python scripts drawing with the same program, is the native build's alone).
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build clang preview bench python
cmake --preset clang
cmake --build --preset clang
ctest --preset clang -j "$(nproc)"
