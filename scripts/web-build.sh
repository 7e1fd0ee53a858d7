#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the intro for the browser and puts together the site a web server
# serves, OUT/:
#   index.html                the page: poster, title, play control, progress
#   tavolin2.js, tavolin2.wasm, tavolin2.data   the program and res/
#   tavolin2-standalone.html  all of it in one page that plays from disk
#   poster.png, favicon.png, icon-192.png, icon-512.png
#   manifest.webmanifest, service-worker.js   installing, and playing offline
# and beside each, where it is smaller, a .gz (gzip -9n) and, where brotli is
# installed, a .br (level 11), for hosts that serve pre-compressed files (a
# PNG is compressed already). The same sources give the same bytes in every
# file, wherever the clone lies. The cross build tree is OUT-cross/.
# Usage: scripts/web-build.sh OUT RES ICONS POSTER VERSION
#   OUT     folder for the site, emptied first
#   RES     the host build's res/ folder, packed into tavolin2.data
#   ICONS   the build's icons/ folder (tools/icon): the 32 px hicolor icon
#           becomes the favicon, web/'s 192 and 512 px ones the app's icons
#   POSTER  the title frame as a 320 x 240 PNG (tools/poster)
#   VERSION the project's version, which the page shows
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 5 ]] || { echo "usage: $0 OUT RES ICONS POSTER VERSION" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
res=$(cd "$2" && pwd)
icons=$3
poster=$4
version=$5
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

[[ -s $poster ]] || { echo "web-build: no poster at $poster" >&2; exit 1; }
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
  rm -f "$cross/tavolin2.js" "$cross/tavolin2-standalone.js"
cmake --build "$cross" -j "$jobs"

# Every SDL function must come from our SDL: emcc's JavaScript SDL defines
# its functions as "function _SDL_...", and none may be in the output.
if grep -oE 'function _(SDL|Mix)_[A-Za-z0-9_]+' "$cross/tavolin2.js"; then
  echo "web-build: the JavaScript SDL functions above were linked in" >&2
  exit 1
fi

find "$out" -maxdepth 1 -type f -delete
cp "$cross/tavolin2.wasm" "$cross/tavolin2.data" "$out/"
# Debian 12's data loader names its package with a random UUID, which only a
# cache of packages (not used here) reads: one made from the data's hash
# instead keeps the script the same from build to build. Debian 13's writes
# none (or one made from the data's hash, where that cache is used).
uuid=$(sha256sum "$cross/tavolin2.data" | cut -c1-32 |
  sed -E 's/(.{8})(.{4})(.{4})(.{4})(.{12})/\1-\2-\3-\4-\5/')
uuid_field='"package_uuid": *"[0-9a-f-]{36}"'
case $(grep -cE "$uuid_field" "$cross/tavolin2.js") in
  0) cp "$cross/tavolin2.js" "$out/tavolin2.js" ;;
  1) sed -E "s/$uuid_field/\"package_uuid\": \"$uuid\"/" "$cross/tavolin2.js" >"$out/tavolin2.js" ;;
  *) echo "web-build: tavolin2.js names its package's UUID more than once" >&2; exit 1 ;;
esac
cp "$poster" "$out/poster.png"
for pair in hicolor/32x32/apps/tavolin2.png:favicon.png web/tavolin2-192.png:icon-192.png \
  web/tavolin2-512.png:icon-512.png; do
  [[ -s $icons/${pair%%:*} ]] || { echo "web-build: no icon at $icons/${pair%%:*}" >&2; exit 1; }
  cp "$icons/${pair%%:*}" "$out/${pair#*:}"
done
python3 "$root/scripts/web-page.py" "$root/web/index.html" "$out" "$cross/tavolin2-standalone.js" \
  "$version"

brotli=$(command -v brotli || true)
[[ -n $brotli ]] || echo "web-build: no brotli (scripts/packages-web.txt): no .br files" >&2
# A copy no smaller than its file would only cost its host bytes.
keep_if_smaller() {
  if (( $(stat -c %s "$2") >= $(stat -c %s "$1") )); then rm "$2"; fi
}
for file in "$out"/*; do
  gzip -9n -c "$file" >"$file.gz"
  keep_if_smaller "$file" "$file.gz"
  if [[ -n $brotli ]]; then
    "$brotli" -q 11 -c "$file" >"$file.br"
    keep_if_smaller "$file" "$file.br"
  fi
done
echo "web-build: $out"
