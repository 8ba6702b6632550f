#!/usr/bin/env bash
# The many-thread host test under ThreadSanitizer.
set -euo pipefail
scripts/install-deps.sh build sanitizers preview bench docs release
cmake --preset tsan
cmake --build --preset tsan --target tolix_entry_tests
ctest --preset tsan -R '^Concurrency\.'
