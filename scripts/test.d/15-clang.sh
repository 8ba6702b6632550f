#!/usr/bin/env bash
# The native build once more with clang, every warning an error, and its tests: the module
# is warning-clean under both compilers and gives the same answers from both.
set -euo pipefail
scripts/install-deps.sh build clang preview bench docs release
cmake --preset clang
cmake --build --preset clang
ctest --preset clang -j "$(nproc)"
