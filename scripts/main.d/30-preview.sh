#!/usr/bin/env bash
# Builds tolix-preview and runs it with no options: the default pyramid, its table, and the
# picture in out/tolix-preview.svg (the program names it on its last line).
set -euo pipefail
scripts/install-deps.sh build preview
cmake --preset native
cmake --build --preset native --target tolix-preview
mkdir -p out
build/native/tools/preview/tolix-preview --output out/tolix-preview.svg
