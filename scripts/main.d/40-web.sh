#!/usr/bin/env bash
# The web preview: the module and the preview in WebAssembly, one self-contained page in
# out/web/index.html that opens from file:// or from any static server. The page states how
# far its answers are from the native module's, and links the guide: both from the native
# build.
# needs: 10-native-module
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build preview web
export NODE_PATH=/usr/share/nodejs
native_answers
cmake --preset web
cmake --build --preset web --target tolix_web_page
mkdir -p out/web
cp build/web/web/index.html out/web/index.html
if [ -f build/native/docs/guide.html ]; then
  cp build/native/docs/guide.html out/web/guide.html
fi
echo "the web preview: out/web/index.html; open file://$PWD/out/web/index.html in a browser," \
     "or serve it with: python3 -m http.server -d out/web"
