#!/usr/bin/env bash
# Cross-builds the 32-bit and the 64-bit Windows DLL and puts them, with a short install
# note, in dist/.
set -euo pipefail
scripts/install-deps.sh build mingw
for preset in win32 win64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" --target tolix
done
mkdir -p dist
cp build/win32/tolix-win32.dll build/win64/tolix-win64.dll dist/
cp packaging/windows/README-windows.txt dist/
echo "dist/: tolix-win32.dll (32-bit hosts), tolix-win64.dll (64-bit hosts), README-windows.txt"
