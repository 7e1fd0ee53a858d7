#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs one pinned npm package of scripts/npm-tools.txt, with what it
# depends on, into a folder of its own in the cache, and prints that folder
# (its programs are in node_modules/.bin). Installed once: later runs only
# print it, so the tests that use it run offline.
#   scripts/npm-deps.sh NAME           install when needed, print the folder
#   scripts/npm-deps.sh --cached NAME  print the folder if installed, else
#                                      fail (status 3) fetching nothing
#   scripts/npm-deps.sh --all          install every package of the list
#   TAVOLIN_CACHE=/some/dir ...        cache somewhere else than ~/.cache/tavolin2
# A failed install leaves npm's last lines in the folder's "failed" file,
# which --cached prints, so that a test that skips can say why.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/npm
list=$here/npm-tools.txt
log() { echo "npm-deps: $*" >&2; }

pinned() {
  local name=$1 line
  line=$(grep -E "^$name@[0-9]" "$list" || true)
  [[ -n $line ]] || { log "$name is not in $list"; exit 1; }
  echo "$line"
}

install_one() {
  local cached=$1 tool folder
  tool=$(pinned "$2")
  folder=$cache/$tool
  mkdir -p "$cache"
  # One install at a time; a second caller waits and then finds it done.
  exec 9>"$cache/.lock"
  flock 9
  if [[ -f $folder/.complete ]]; then
    echo "$folder"
    return
  fi
  if [[ -n $cached ]]; then
    [[ ! -f $folder/failed ]] || cat "$folder/failed" >&2
    return 3
  fi
  command -v npm >/dev/null || { log "npm missing (scripts/packages-web.txt)"; exit 1; }
  rm -rf "$folder.part" && mkdir -p "$folder.part"
  log "installing $tool"
  if ! npm install --prefix "$folder.part" --no-audit --no-fund --no-save --loglevel=error \
      "$tool" >"$folder.part/npm.log" 2>&1; then
    mkdir -p "$folder"
    tail -n 5 "$folder.part/npm.log" >"$folder/failed"
    rm -rf "$folder.part"
    log "$tool could not be installed:"
    cat "$folder/failed" >&2
    return 1
  fi
  rm -rf "$folder"
  mv "$folder.part" "$folder"
  touch "$folder/.complete"
  echo "$folder"
}

case ${1:-} in
  --cached) [[ $# -eq 2 ]] || { log "usage: $0 [--cached] NAME | --all"; exit 2; }
            install_one 1 "$2" ;;
  --all) grep -oE '^[a-z0-9@/._-]+@[0-9][^ ]*' "$list" | sed -E 's/@[0-9].*//' |
           while read -r name; do install_one "" "$name" >/dev/null; done ;;
  "" | -*) log "usage: $0 [--cached] NAME | --all"; exit 2 ;;
  *) [[ $# -eq 1 ]] || { log "usage: $0 [--cached] NAME | --all"; exit 2; }
     install_one "" "$1" ;;
esac
