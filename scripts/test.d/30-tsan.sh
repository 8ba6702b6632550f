#!/usr/bin/env bash
# The many-thread host test under ThreadSanitizer (g++'s own runtime): the tsan preset asks
# for nothing but the module and its tests.
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build
cmake --preset tsan
cmake --build --preset tsan --target tolix_entry_tests
ctest --preset tsan -R '^Concurrency\.'
