#!/usr/bin/env bash
# The web preview: the module and the preview compiled to WebAssembly with Debian's
# emscripten, measured against the native module's answers under node, and the page run
# in headless Chromium (python3-selenium) against the native tolix-preview's numbers.
# needs: 10-native
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview web
stage_needs_commands emcc node chromium chromedriver
/usr/bin/python3 -c 'import selenium' 2>/dev/null || stage_missing "python3-selenium is not installed"
# Debian's emscripten runs its tools on the system node, with their modules here.
export NODE_PATH=/usr/share/nodejs

# The native module's answers and the native tolix-preview, which the page must match.
native_answers
cmake --build --preset native --target tolix-preview

cmake --preset web
cmake --build --preset web
ctest --preset web
# The guide's pictures and guide.html in the same browser (docs/check_guide_layout.py): the
# native build configured again, now that the browser is installed, registers that test.
stage_needs docs
cmake --preset native >/dev/null
cmake --build --preset native --target tolix_guide
ctest --preset native -R '^guide_layout$' --no-tests=error
echo "60-web: screenshots in build/web/web/tests/screenshots/"
