#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the site the other browser tests open, from the libraries' cache
# only (fetching sources is make test's set-up, never a test's), and checks
# that it holds every file, each with its compressed copies, and that both
# pages say what the intro is in the one line of packaging/description.txt.
set -euo pipefail
if ! "$TAVOLIN_SOURCE_DIR/scripts/web-deps.sh" --cached >/dev/null; then
  echo "SKIPPED: the browser libraries are not built (make test or scripts/web-deps.sh)"
  exit 77
fi
start=$SECONDS
TAVOLIN_WEB_CACHED=1 "$TAVOLIN_SOURCE_DIR/scripts/web-build.sh" "$TAVOLIN_WEB_PAGE" \
  "$TAVOLIN_RES_DIR" "$TAVOLIN_ICON" "$TAVOLIN_POSTER" "$TAVOLIN_VERSION"
for name in index.html tavolin2.js tavolin2.wasm tavolin2.data tavolin2-standalone.html \
  poster.png favicon.png; do
  [[ -s $TAVOLIN_WEB_PAGE/$name ]] || { echo "FAIL: the page lacks $name"; exit 1; }
done
# Both pages say what the intro is in the line the software centre's summary is.
summary=$(sed -n 's/^en //p' "$TAVOLIN_SOURCE_DIR/packaging/description.txt")
for name in index.html tavolin2-standalone.html; do
  grep -qF "<p class=\"what\">$summary," "$TAVOLIN_WEB_PAGE/$name" &&
    grep -qF "<meta name=\"description\" content=\"Tavolin 2: $summary.\">" "$TAVOLIN_WEB_PAGE/$name" ||
    { echo "FAIL: $name does not say '$summary'"; exit 1; }
done
# Each file's compressed copies hold exactly its bytes (a .br wherever
# brotli is installed, which is whenever scripts/packages-web.txt is).
brotli=$(command -v brotli || true)
for file in "$TAVOLIN_WEB_PAGE"/*; do
  [[ $file == *.gz || $file == *.br ]] && continue
  gzip -dc "$file.gz" | cmp -s - "$file" || { echo "FAIL: ${file##*/}.gz is not ${file##*/}"; exit 1; }
  if [[ -n $brotli ]]; then
    "$brotli" -dc "$file.br" | cmp -s - "$file" ||
      { echo "FAIL: ${file##*/}.br is not ${file##*/}"; exit 1; }
  fi
done
echo "page built in $((SECONDS - start)) s"
