#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the page the other browser tests open, from the libraries' cache
# only: fetching sources is make test's set-up, never a test's.
set -euo pipefail
if ! "$TAVOLIN_SOURCE_DIR/scripts/web-deps.sh" --cached >/dev/null; then
  echo "SKIPPED: the browser libraries are not built (make test or scripts/web-deps.sh)"
  exit 77
fi
start=$SECONDS
TAVOLIN_WEB_CACHED=1 "$TAVOLIN_SOURCE_DIR/scripts/web-build.sh" "$TAVOLIN_WEB_PAGE" \
  "$TAVOLIN_RES_DIR" "$TAVOLIN_ICON"
for name in tavolin2.html tavolin2.js tavolin2.wasm tavolin2.data favicon.png; do
  [[ -s $TAVOLIN_WEB_PAGE/$name ]] || { echo "FAIL: the page lacks $name"; exit 1; }
done
echo "page built in $((SECONDS - start)) s"
