#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The site is built once more, in another folder with its own cross build
# tree, and must come out the same, byte for byte, in every file: the release
# ships it as it is, and a file that changes from build to build (a random
# name, a build path, the file system's order) cannot be checked against its
# source.
set -euo pipefail
if ! "$TAVOLIN_SOURCE_DIR/scripts/web-deps.sh" --cached >/dev/null; then
  echo "SKIPPED: the browser libraries are not built (make test or scripts/web-deps.sh)"
  exit 77
fi
again=$(dirname "$TAVOLIN_WEB_PAGE")/site-built-again
trap 'rm -rf "$again" "$again-cross"' EXIT
rm -rf "$again" "$again-cross"
TAVOLIN_WEB_CACHED=1 "$TAVOLIN_SOURCE_DIR/scripts/web-build.sh" "$again" \
  "$TAVOLIN_RES_DIR" "$TAVOLIN_ICONS" "$TAVOLIN_POSTER" "$TAVOLIN_VERSION" >/dev/null
status=0
names=$(cd "$TAVOLIN_WEB_PAGE" && ls)
[[ $names == "$(cd "$again" && ls)" ]] || { echo "FAIL: the two builds hold other files"; status=1; }
for name in $names; do
  cmp -s "$TAVOLIN_WEB_PAGE/$name" "$again/$name" ||
    { echo "FAIL: $name differs between the two builds"; status=1; }
done
[[ $status -ne 0 ]] || echo "ok: the $(wc -w <<<"$names") files of the site came out the same"
# Built here twice, res/ is listed in one order both times; on another machine
# (another file system, another order) the data would differ unless it is
# packed in an order of its own: the names' byte order.
# Debian 12's emscripten writes the list as JSON ("filename": "/res/..."),
# Debian 13's as a script's object (filename:"/res/...").
packed=$(grep -oE '"?filename"?: *"/res/[^"]*"' "$TAVOLIN_WEB_PAGE/tavolin2.js" | sed 's|.*"/res/||; s|"$||' || true)
if [[ -z $packed ]]; then
  echo "FAIL: tavolin2.js names no file of res/"; status=1
elif [[ $packed != "$(LC_ALL=C sort <<<"$packed")" ]]; then
  echo "FAIL: res/ is packed in the file system's order: $(tr '\n' ' ' <<<"$packed")"; status=1
else
  echo "ok: the $(wc -l <<<"$packed") files of res/ are packed in name order"
fi
exit $status
