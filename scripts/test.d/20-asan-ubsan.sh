#!/usr/bin/env bash
# The tests, the preview's and the pupil bench's included, under AddressSanitizer and
# UndefinedBehaviorSanitizer (g++'s own runtimes).
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
