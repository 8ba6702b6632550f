#!/usr/bin/env bash
# The Windows DLLs under a real loader: both cross-built with mingw-w64, their export and
# import tables checked with objdump -p, and the shared table of cases run under wine by
# our own test host, against the answers of the native module.
# needs: 10-native
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build mingw wine
stage_needs_commands i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-win32 i686-w64-mingw32-objdump \
  x86_64-w64-mingw32-objdump wine wineboot wineserver timeout
[ -x /usr/lib/wine/wine ] || stage_missing "the 32-bit wine loader (wine32:i386) is not installed"
[ -x /usr/lib/wine/wine64 ] || stage_missing "the 64-bit wine loader (wine64) is not installed"

# The native module's answers, which both DLLs must reproduce.
native_answers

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
