#!/usr/bin/env bash
# The web preview: the module and the preview in WebAssembly, one self-contained page in
# out/web/index.html that opens from file:// or from any static server.
set -euo pipefail
scripts/install-deps.sh build preview docs release web
export NODE_PATH=/usr/share/nodejs
# The page states how far its answers are from the native module's: it needs those.
cmake --preset native
cmake --build --preset native --target tolix_conformance_answers
build/native/tests/conformance/tolix_conformance_answers build/native/conformance-answers.txt
cmake --preset web
cmake --build --preset web --target tolix_web_page
mkdir -p out/web
cp build/web/web/index.html out/web/index.html
# The designer's guide beside the page, which links it (the native build of step 10 made it).
if [ -f build/native/docs/guide.html ]; then
  cp build/native/docs/guide.html out/web/guide.html
fi
echo "the web preview: out/web/index.html; open file://$PWD/out/web/index.html in a browser," \
     "or serve it with: python3 -m http.server -d out/web"
