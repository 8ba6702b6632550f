#!/usr/bin/env bash
# Both bundles made as scripts/main.sh makes them (into build/bundles, not dist/), opened
# and checked: contents, exports, no debug sections, headers as C and C++, checksums, the
# READMEs, the guide and the browser preview, a host built against the extracted tree.
# The bundles are made from the native build (the module, the guide), the Windows builds and
# the web build's page, as the stages before left them.
# needs: 10-native 50-windows 60-web
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build mingw

# What goes into the bundles, current (ninja has nothing left to do for it).
cmake --build --preset native --target tolix tolix_guide
for preset in win32 win64; do
  cmake --build --preset "$preset" --target tolix
done
page=build/web/web/index.html
[ -f "$page" ] || stage_missing "$page is not built: the web stage (60-web) builds it"
if ! cmake --build build/web --target tolix_web_page -- -n 2>&1 | grep -q 'no work to do'; then
  stage_missing "$page is older than its sources: run the web stage (60-web) again"
fi

scripts/make-bundles.sh build/bundles >build/bundles.log 2>&1 || { cat build/bundles.log >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)
cmake -DDIR=build/bundles -DWORK=build/bundles-opened -DVERSION="$version" -DSOURCE="$PWD" -DPAGE="$PWD/$page" \
  -P tests/packaging/bundles/check_bundles.cmake
