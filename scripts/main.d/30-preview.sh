#!/usr/bin/env bash
# Runs tolix-preview with no options: the default pyramid, its table, and the picture in
# out/tolix-preview.svg (the program names it on its last line).
# needs: 10-native-module
set -euo pipefail
source scripts/lib/stage.sh
cmake --build --preset native --target tolix-preview
mkdir -p out
build/native/tools/preview/tolix-preview --output out/tolix-preview.svg
