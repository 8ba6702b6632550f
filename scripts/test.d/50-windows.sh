#!/usr/bin/env bash
# The Windows DLLs under a real loader: both cross-built with mingw-w64, their export and
# import tables checked with objdump -p, and the shared table of cases run under wine by
# our own test host, against the answers of the native module.
set -euo pipefail

source scripts/lib/stage.sh
missing() { stage_missing 50-windows "the Windows tests" "$@"; }

scripts/install-deps.sh build windows preview docs release || missing "the packages above are missing"
for tool in i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-win32 i686-w64-mingw32-objdump \
            x86_64-w64-mingw32-objdump wine wineboot wineserver timeout; do
  command -v "$tool" >/dev/null || missing "$tool is not installed"
done
[ -x /usr/lib/wine/wine ] || missing "the 32-bit wine loader (wine32:i386) is not installed"
[ -x /usr/lib/wine/wine64 ] || missing "the 64-bit wine loader (wine64) is not installed"

# The native module's answers, which both DLLs must reproduce.
cmake --preset native
cmake --build --preset native --target tolix_conformance_answers
build/native/tests/conformance/tolix_conformance_answers build/native/conformance-answers.txt

for preset in win32 win64; do
  echo "--- $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  # Headless, in the build's own prefix; the first test boots it (wineboot, with a timeout).
  ctest --preset "$preset" -j "$(nproc)"
  # Reported, not checked: the runtimes' sin and cos, and the time per Trace call.
  grep -E '^(sin and cos|Trace:)' "build/$preset/Testing/Temporary/LastTest.log" || true
  WINEPREFIX="$PWD/build/$preset/wineprefix" timeout 60 wineserver -w || true
done
