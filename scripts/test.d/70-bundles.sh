#!/usr/bin/env bash
# Both bundles made as scripts/main.sh makes them (into build/bundles, not dist/), opened
# and checked: contents, exports, no debug sections, headers as C and C++, checksums, the
# READMEs, the guide and the browser preview, a host built against the extracted tree.
# The bundles are made from the native and Windows builds, rebuilt here, and from the web
# build's page, which the web stage (60-web.sh) makes: this stage needs it current.
set -euo pipefail

source scripts/lib/stage.sh
missing() { stage_missing 70-bundles "the bundle tests" "$@"; }

scripts/install-deps.sh build mingw preview docs release
for preset in native win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target tolix $([ "$preset" = native ] && echo tolix_guide)
done
# The browser preview in both bundles: the page the web stage built, and built from the
# sources as they are now (ninja's dry run has nothing left to do for it).
page=build/web/web/index.html
[ -f "$page" ] || missing "$page is not built: the web stage (scripts/test.d/60-web.sh) builds it"
if ! cmake --build build/web --target tolix_web_page -- -n 2>&1 | grep -q 'no work to do'; then
  missing "$page is older than its sources: run the web stage (scripts/test.d/60-web.sh) again"
fi

scripts/make-bundles.sh build/bundles >build/bundles.log 2>&1 || { cat build/bundles.log >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)
cmake -DDIR=build/bundles -DWORK=build/bundles-opened -DVERSION="$version" -DSOURCE="$PWD" -DPAGE="$PWD/$page" \
  -P tests/bundles/check_bundles.cmake
