#!/usr/bin/env bash
# Both bundles made as scripts/main.sh makes them (into build/bundles, not dist/), opened
# and checked: contents, exports, no debug sections, headers as C, checksums, a host built
# against the extracted tree. Runs after the native and the Windows stages, whose builds
# the bundles are made from.
set -euo pipefail
scripts/install-deps.sh build mingw preview docs release
for preset in native win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target tolix $([ "$preset" = native ] && echo tolix_guide)
done
scripts/make-bundles.sh build/bundles >build/bundles.log 2>&1 || { cat build/bundles.log >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)
cmake -DDIR=build/bundles -DWORK=build/bundles-opened -DVERSION="$version" -DSOURCE="$PWD" \
  -P tests/bundles/check_bundles.cmake
