#!/usr/bin/env bash
# Cross-builds the 32-bit and the 64-bit Windows DLL (build/win32, build/win64); the
# bundle step puts them into dist/tolix-<version>-windows.zip.
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build mingw
for preset in win32 win64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" --target tolix
done
