#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the site the other browser tests open, from the libraries' cache
# only (fetching sources is make test's set-up, never a test's), and checks
# that it holds every file, with compressed copies exactly where they are
# smaller, that both pages say what the intro is in the one line of
# packaging/description.txt and name their encoding first, where a browser
# looks for it.
set -euo pipefail
if ! "$TAVOLIN_SOURCE_DIR/scripts/web-deps.sh" --cached >/dev/null; then
  echo "SKIPPED: the browser libraries are not built (make test or scripts/web-deps.sh)"
  exit 77
fi
start=$SECONDS
TAVOLIN_WEB_CACHED=1 "$TAVOLIN_SOURCE_DIR/scripts/web-build.sh" "$TAVOLIN_WEB_PAGE" \
  "$TAVOLIN_RES_DIR" "$TAVOLIN_ICONS" "$TAVOLIN_POSTER" "$TAVOLIN_VERSION"
for name in index.html tavolin2.js tavolin2.wasm tavolin2.data tavolin2-standalone.html \
  poster.png favicon.png icon-192.png icon-512.png manifest.webmanifest service-worker.js; do
  [[ -s $TAVOLIN_WEB_PAGE/$name ]] || { echo "FAIL: the page lacks $name"; exit 1; }
done
# Both pages say what the intro is in the line the software centre's summary is.
summary=$(sed -n 's/^en //p' "$TAVOLIN_SOURCE_DIR/packaging/description.txt")
for name in index.html tavolin2-standalone.html; do
  grep -qF "<p class=\"what\">$summary," "$TAVOLIN_WEB_PAGE/$name" &&
    grep -qF "<meta name=\"description\" content=\"Tavolin 2: $summary.\">" "$TAVOLIN_WEB_PAGE/$name" ||
    { echo "FAIL: $name does not say '$summary'"; exit 1; }
done
# A browser takes the encoding from a <meta charset> only within the first
# 1,024 bytes; first in <head>, it also comes before any text it would change.
for name in index.html tavolin2-standalone.html; do
  head -c 1024 "$TAVOLIN_WEB_PAGE/$name" | tr '\n' ' ' |
    grep -qE '<head>[[:space:]]*<meta charset="utf-8">' ||
    { echo "FAIL: $name does not open its <head> with <meta charset> in its first 1,024 bytes"; exit 1; }
done
# A compressed copy is there exactly where it is smaller than its file, and
# holds its bytes (a .br wherever brotli is installed, which is whenever
# scripts/packages-web.txt is).
brotli=$(command -v brotli || true)
check_copy() {
  local file=$1 suffix=$2 size
  shift 2
  if [[ -e $file.$suffix ]]; then
    "$@" -dc "$file.$suffix" | cmp -s - "$file" ||
      { echo "FAIL: ${file##*/}.$suffix is not ${file##*/}"; exit 1; }
    size=$(stat -c %s "$file.$suffix")
  else
    size=$("$@" -c "$file" | wc -c)
  fi
  if (( size < $(stat -c %s "$file") )) && [[ ! -e $file.$suffix ]]; then
    echo "FAIL: ${file##*/} has no .$suffix, which would be smaller"; exit 1
  elif (( size >= $(stat -c %s "$file") )) && [[ -e $file.$suffix ]]; then
    echo "FAIL: ${file##*/}.$suffix is no smaller than ${file##*/}"; exit 1
  fi
}
for file in "$TAVOLIN_WEB_PAGE"/*; do
  [[ $file == *.gz || $file == *.br ]] && continue
  check_copy "$file" gz gzip -9n
  [[ -z $brotli ]] || check_copy "$file" br "$brotli" -q 11
done
echo "ok: compressed copies where they save bytes: $(cd "$TAVOLIN_WEB_PAGE" && ls *.gz *.br | tr '\n' ' ')"
echo "page built in $((SECONDS - start)) s"
