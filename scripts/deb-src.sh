# SPDX-License-Identifier: MIT
# Sourced by the scripts that build libraries from Debian's source packages:
# ensure_deb_src PKG[/RELEASE]... makes sure `apt-get source` finds each one,
# adding deb-src entries derived from the enabled deb entries (both apt
# formats) and, for a RELEASE that is not this machine's, one for that release
# on deb.debian.org. read_debian_sources fills deb_src_package from
# scripts/debian-sources.txt, and fetch_source PKG FOLDER unpacks one package
# there and goes into its tree. open_cache and step are the rest the two
# builds share. It expects a log function and uses sudo when not root.
deb_src_sudo=()
[[ $(id -u) -eq 0 ]] || deb_src_sudo=(sudo)
deb_src_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

deb_src_found() {
  local source
  for source in "$@"; do
    apt-get source -qq --print-uris "$source" >/dev/null 2>&1 || return 1
  done
}

# The deb-src stanzas of the enabled deb ones in the .sources files.
deb_src_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == */tavolin2-deb-src.sources ]] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian|ubuntu/ && !/(^|\n)Enabled: *[Nn]o/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done
}

# A stanza for each other release named, unless apt already has its sources.
deb_src_releases() {
  local own source release
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  for source in "$@"; do
    if [[ $source == */* && ${source#*/} != "$own" ]] && ! deb_src_found "$source"; then
      echo "${source#*/}"
    fi
  done | sort -u | while read -r release; do
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\n' "$release"
    printf 'Components: main\nSigned-By: %s\n\n' "$deb_src_keyring"
  done
}

# Whether the system's own apt sources (not ours) have deb-src entries.
deb_src_configured() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
    [[ $f == */tavolin2-deb-src.* || ! -f $f ]] && continue
    grep -qE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' "$f" && return 0
  done
  return 1
}

ensure_deb_src() {
  deb_src_found "$@" && return 0
  local f
  # A subshell, so that its temporary folder goes however it ends.
  (
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    shopt -s nullglob
    if ! deb_src_configured; then
      deb_src_sources >"$tmp/deb-src.sources"
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ $f == */tavolin2-deb-src.list || ! -f $f ]] && continue
        sed -n '/debian\|ubuntu/s/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
      done >"$tmp/deb-src.list"
    fi
    shopt -u nullglob
    deb_src_releases "$@" >>"$tmp/deb-src.sources"
    added=()
    for f in sources list; do
      [[ -s $tmp/deb-src.$f ]] || continue
      "${deb_src_sudo[@]}" install -m 644 "$tmp/deb-src.$f" \
        "/etc/apt/sources.list.d/tavolin2-deb-src.$f"
      added+=("/etc/apt/sources.list.d/tavolin2-deb-src.$f")
    done
    [[ ${#added[@]} -eq 0 ]] || log "added deb-src entries in ${added[*]}"
  )
  "${deb_src_sudo[@]}" apt-get update -qq
  for f in "$@"; do
    deb_src_found "$f" || { log "no source package $f in the archive"; exit 1; }
  done
}

# Each source package as apt-get source names it: PKG/RELEASE, or PKG.
declare -A deb_src_package
read_debian_sources() {
  local pkg release _
  while read -r pkg release _; do
    [[ -z $pkg || $pkg == \#* ]] && continue
    deb_src_package[$pkg]=$pkg${release:+/$release}
  done <"$(dirname "${BASH_SOURCE[0]}")/debian-sources.txt"
}

# apt-get source unpacks with dpkg-source -x, which applies Debian's patches;
# the tree it made is the only folder in a fresh FOLDER.
fetch_source() {
  local pkg=$1 work=$2
  [[ -n ${deb_src_package[$pkg]:-} ]] || { log "$pkg is not in scripts/debian-sources.txt"; exit 1; }
  rm -rf "$work" && mkdir -p "$work" && cd "$work"
  apt-get source -qq "${deb_src_package[$pkg]}" >fetch.log 2>&1 ||
    { cat fetch.log >&2; log "apt-get source ${deb_src_package[$pkg]} failed"; exit 1; }
  cd "$(find "$work" -mindepth 1 -maxdepth 1 -type d)"
}

# open_cache [--cached], with cache, prefix, stamp and hash set: takes the
# cache's lock for the rest of the script, so one build runs at a time and a
# second caller waits and then finds it done; ends the script printing the
# prefix when its stamp says it is finished, and under --cached, when it is
# not, with status 3.
open_cache() {
  # configure and make cannot take a prefix with white space in it.
  [[ $cache != *[[:space:]]* ]] || { log "white space in the cache's path '$cache': set TAVOLIN_CACHE"; exit 1; }
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  if [[ -f $stamp && $(cat "$stamp") == "$hash" ]]; then
    echo "$prefix"
    exit 0
  fi
  if [[ ${1:-} == --cached ]]; then
    log "no finished libraries in $prefix: scripts/${0##*/} (run by make test) builds them"
    exit 3
  fi
}

# step NAME COMMAND...: runs one build step with its output in NAME.log, which
# is shown when it fails.
step() {
  local name=$1
  shift
  "$@" >"$name.log" 2>&1 || { tail -40 "$name.log" >&2; log "$name failed in $PWD"; exit 1; }
}
