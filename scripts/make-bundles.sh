#!/usr/bin/env bash
# Makes the two bundles from the builds that scripts/main.d made (native, win32, win64):
#   OUT/tolix-<version>-linux-<processor>.tar.gz   the installed tree, stripped, with SHA256SUMS
#   OUT/tolix-<version>-windows.zip                both DLLs, import libraries, .def files,
#                                                  headers, guide, licence, with SHA256SUMS
# each with a .sha256 file beside it, and OUT/tolix-<version>-guide.html. Both bundles also
# hold a README, examples/ and preview.html, the browser preview of the web build.
# Usage: scripts/make-bundles.sh OUT
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/make-bundles.sh OUT}
for build in build/native build/win32 build/win64; do
  [ -f "$build/cmake_install.cmake" ] || { echo "make-bundles: $build is not built" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)
[ -f build/native/docs/guide.html ] || { echo "make-bundles: build/native has no guide (docs/)" >&2; exit 1; }
[ -f build/web/web/index.html ] ||
  { echo "make-bundles: build/web has no browser preview (web/, scripts/main.d/40-web.sh)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/_CPack_Packages" "$out"/tolix-*
cpack --config build/native/CPackConfig.cmake -B "$out"
cpack --config build/native/CPackWindowsBundle.cmake -B "$out"
rm -rf "$out/_CPack_Packages"
cp build/native/docs/guide.html "$out/tolix-$version-guide.html"
