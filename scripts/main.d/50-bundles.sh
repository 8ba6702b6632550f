#!/usr/bin/env bash
# The release in dist/: the Windows zip and the Linux tarball (with their SHA-256 files) and
# the guide as one HTML file, from the builds of the steps before (the module, both DLLs,
# the guide, and the browser preview, which both bundles hold); the guide's pictures also in
# docs/pictures/, so that docs/guide.md and the README show them.
# needs: 10-native-module 20-windows-dlls 40-web
set -euo pipefail
source scripts/lib/stage.sh
scripts/make-bundles.sh dist
mkdir -p docs/pictures
cp build/native/docs/pictures/*.svg docs/pictures/
echo "dist/:"
(cd dist && ls -1 tolix-*)
