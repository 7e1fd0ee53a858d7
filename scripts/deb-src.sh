# SPDX-License-Identifier: MIT
# Sourced by the scripts that build libraries from Debian's source packages:
# ensure_deb_src PKG[/RELEASE]... makes sure `apt-get source` finds each one
# through an apt configuration of its own in the cache's apt/ folder: deb-src
# entries derived from the system's enabled deb entries (both apt formats)
# and, for a RELEASE that is not this machine's, one for that release on
# deb.debian.org, with their own lists and downloads. The system's apt
# configuration is only read. read_debian_sources fills deb_src_package from
# scripts/debian-sources.txt, and fetch_source PKG FOLDER unpacks one package
# there and goes into its tree. open_cache and step are the rest the three
# builds share. It expects a log function; it needs no root.
deb_src_keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# apt's own configuration, lists and downloads in the cache, so that fetching
# a source package changes nothing under /etc/apt or /var: run as any user.
deb_src_apt=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/apt
deb_src_options=(
  -o Dir::Etc::SourceList="$deb_src_apt/sources.list"
  -o Dir::Etc::SourceParts="$deb_src_apt/sources.list.d"
  -o Dir::State::Lists="$deb_src_apt/lists"
  -o Dir::State::status="$deb_src_apt/status"
  -o Dir::Cache="$deb_src_apt/cache"
  -o Dir::Cache::Archives="$deb_src_apt/archives"
  # apt run by root hands downloads to its _apt user, who cannot enter a
  # home folder.
  -o APT::Sandbox::User="$(id -un)"
)

deb_src_get() {
  apt-get "${deb_src_options[@]}" "$@"
}

# The library builds share that configuration and run side by side (the web
# and Windows ones in a release), and apt does not wait for its lists' lock:
# each takes the folder's own lock to rewrite the configuration, update and
# fetch, and gives it back before it builds.
deb_src_lock() {
  mkdir -p "$deb_src_apt"
  exec 8>"$deb_src_apt.lock"
  flock 8
}

deb_src_unlock() {
  exec 8>&-
}

deb_src_found() {
  local source
  for source in "$@"; do
    deb_src_get source -qq --print-uris "$source" >/dev/null 2>&1 || return 1
  done
}

# The deb-src stanzas of the system's enabled deb ones in the .sources files.
deb_src_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == */tavolin2-deb-src.sources ]] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian|ubuntu/ && !/(^|\n)Enabled: *[Nn]o/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done
}

# The deb-src lines of the system's deb lines in the one-line format.
deb_src_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ $f == */tavolin2-deb-src.list || ! -f $f ]] && continue
    sed -n '/debian\|ubuntu/s/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done
}

# A stanza for each other release named than this machine's.
deb_src_releases() {
  local own source release
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  for source in "$@"; do
    if [[ $source == */* && ${source#*/} != "$own" ]]; then echo "${source#*/}"; fi
  done | sort -u | while read -r release; do
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\n' "$release"
    printf 'Components: main\nSigned-By: %s\n\n' "$deb_src_keyring"
  done
}

# ensure_deb_src PKG[/RELEASE]...: writes the private sources, brings their
# lists up to date and checks each package is there.
ensure_deb_src() {
  local f
  deb_src_lock
  mkdir -p "$deb_src_apt/sources.list.d" "$deb_src_apt/lists/partial" \
    "$deb_src_apt/cache" "$deb_src_apt/archives/partial"
  : >"$deb_src_apt/status"
  : >"$deb_src_apt/sources.list"
  shopt -s nullglob
  deb_src_sources >"$deb_src_apt/sources.list.d/deb-src.sources"
  deb_src_lines >"$deb_src_apt/sources.list.d/deb-src.list"
  shopt -u nullglob
  deb_src_releases "$@" >>"$deb_src_apt/sources.list.d/deb-src.sources"
  deb_src_get update -qq >"$deb_src_apt/update.log" 2>&1 ||
    { cat "$deb_src_apt/update.log" >&2; log "apt-get update of $deb_src_apt failed"; exit 1; }
  for f in "$@"; do
    deb_src_found "$f" || { log "no source package $f in the archive"; exit 1; }
  done
  deb_src_unlock
}

# Each source package as apt-get source names it: PKG/RELEASE, or PKG; and
# the version the libraries are built from, which the caches' keys hash
# through the list.
declare -A deb_src_package deb_src_version
read_debian_sources() {
  local pkg release version _
  while read -r pkg release version _; do
    [[ -z $pkg || $pkg == \#* ]] && continue
    deb_src_package[$pkg]=$pkg${release:+/$release}
    deb_src_version[$pkg]=$version
  done <"$(dirname "${BASH_SOURCE[0]}")/debian-sources.txt"
}

# apt-get source unpacks with dpkg-source -x, which applies Debian's patches;
# the tree it made is the only folder in a fresh FOLDER. A version other than
# the list's stops the build: its libraries would not be the ones the cache's
# key names.
fetch_source() {
  local pkg=$1 work=$2 version
  [[ -n ${deb_src_package[$pkg]:-} ]] || { log "$pkg is not in scripts/debian-sources.txt"; exit 1; }
  rm -rf "$work" && mkdir -p "$work" && cd "$work"
  deb_src_lock
  deb_src_get source -qq "${deb_src_package[$pkg]}" >fetch.log 2>&1 ||
    { cat fetch.log >&2; log "apt-get source ${deb_src_package[$pkg]} failed"; exit 1; }
  deb_src_unlock
  cd "$(find "$work" -mindepth 1 -maxdepth 1 -type d)"
  version=$(dpkg-parsechangelog -S Version)
  [[ -z ${deb_src_version[$pkg]} || $version == "${deb_src_version[$pkg]}" ]] || {
    log "the archive has $pkg $version, scripts/debian-sources.txt names ${deb_src_version[$pkg]}:"
    log "name the new version there once its libraries are checked"
    exit 1
  }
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
