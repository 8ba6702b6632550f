#!/usr/bin/env bash
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
scripts/install-deps.sh build sanitizers preview bench docs release
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
