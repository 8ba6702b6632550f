#!/usr/bin/env bash
# The web preview: the module and the preview compiled to WebAssembly with Debian's
# emscripten, measured against the native module's answers under node, and the page run
# in headless Chromium (python3-selenium) against the native tolix-preview's numbers.
set -euo pipefail

source scripts/lib/stage.sh
missing() { stage_missing 60-web "the web preview's tests" "$@"; }

scripts/install-deps.sh build preview docs release web || missing "the packages above are missing"
for tool in emcc node chromium chromedriver; do
  command -v "$tool" >/dev/null || missing "$tool is not installed"
done
/usr/bin/python3 -c 'import selenium' 2>/dev/null || missing "python3-selenium is not installed"
# Debian's emscripten runs its tools on the system node, with their modules here.
export NODE_PATH=/usr/share/nodejs

# The native module's answers and the native tolix-preview, which the page must match.
cmake --preset native
cmake --build --preset native --target tolix-preview tolix_conformance_answers
build/native/tests/conformance/tolix_conformance_answers build/native/conformance-answers.txt

cmake --preset web
cmake --build --preset web
ctest --preset web
# The guide's pictures and guide.html in the same browser (docs/check_guide_layout.py).
cmake --build --preset native --target tolix_guide
ctest --preset native -R '^guide_layout$' --no-tests=error
echo "60-web: screenshots in build/web/web/tests/screenshots/"
