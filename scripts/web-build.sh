#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the intro for the browser and puts together what a web server serves:
#   OUT/tavolin2.html, tavolin2.js, tavolin2.wasm, tavolin2.data, favicon.png
# with the cross build tree beside it in OUT-cross/.
# Usage: scripts/web-build.sh OUT RES ICON
#   OUT   folder for the page
#   RES   the host build's res/ folder, packed into tavolin2.data
#   ICON  a PNG that becomes the page's favicon
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 3 ]] || { echo "usage: $0 OUT RES ICON" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
res=$(cd "$2" && pwd)
icon=$3
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

for name in back.dat sl{0..15}.dat zozom.xm; do
  [[ -s $res/$name ]] || { echo "web-build: $res lacks $name" >&2; exit 1; }
done
# TAVOLIN_WEB_CACHED=1 (the tests) uses the libraries only if already built.
prefix=$("$root/scripts/web-deps.sh" ${TAVOLIN_WEB_CACHED:+--cached})
cross=$out-cross
emcmake cmake -S "$root/web" -B "$cross" -DCMAKE_BUILD_TYPE=Release \
  -DTAVOLIN_WEB_PREFIX="$prefix" -DTAVOLIN_RES_DIR="$res" >/dev/null
# The data file is packed at link time: relink whenever res/ is newer.
[[ -f $cross/tavolin2.data && -z $(find "$res" -newer "$cross/tavolin2.data") ]] ||
  rm -f "$cross/tavolin2.js"
cmake --build "$cross" -j "$jobs"

# Every SDL function must come from our SDL: emcc's JavaScript SDL defines
# its functions as "function _SDL_...", and none may be in the output.
if grep -oE 'function _(SDL|Mix)_[A-Za-z0-9_]+' "$cross/tavolin2.js"; then
  echo "web-build: the JavaScript SDL functions above were linked in" >&2
  exit 1
fi

cp "$root/web/tavolin2.html" "$cross/tavolin2.js" "$cross/tavolin2.wasm" \
  "$cross/tavolin2.data" "$out/"
if [[ -s $icon ]]; then
  cp "$icon" "$out/favicon.png"
else
  echo "web-build: warning: no icon at $icon, the page has no favicon" >&2
fi
echo "web-build: $out"
