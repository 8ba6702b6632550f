#!/usr/bin/env bash
# Builds tolix-preview and runs it with no options: the default pyramid, its table, and the
# picture in out/tolix-preview.svg.
set -euo pipefail
scripts/install-deps.sh build preview
cmake --preset native
cmake --build --preset native --target tolix-preview
mkdir -p out
(cd out && ../build/native/tools/preview/tolix-preview)
echo "the picture: out/tolix-preview.svg"
