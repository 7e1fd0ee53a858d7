# SPDX-License-Identifier: MIT
# Sourced by the scripts that build libraries from Debian's source packages:
# ensure_deb_src makes sure `apt-get source` works, adding deb-src entries
# derived from the enabled deb entries (both apt formats) when there are none.
# It expects a log function and uses sudo when not root.
deb_src_sudo=()
[[ $(id -u) -eq 0 ]] || deb_src_sudo=(sudo)

ensure_deb_src() {
  apt-cache showsrc libsdl1.2 2>/dev/null | grep -q '^Package:' && return 0
  local tmp f
  tmp=$(mktemp -d)
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == */tavolin2-deb-src.sources ]] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian|ubuntu/ && !/(^|\n)Enabled: *[Nn]o/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done >"$tmp/deb-src.sources"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ $f == */tavolin2-deb-src.list || ! -f $f ]] && continue
    sed -n '/debian\|ubuntu/s/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done >"$tmp/deb-src.list"
  shopt -u nullglob
  [[ -s $tmp/deb-src.sources ]] &&
    "${deb_src_sudo[@]}" install -m 644 "$tmp/deb-src.sources" \
      /etc/apt/sources.list.d/tavolin2-deb-src.sources
  [[ -s $tmp/deb-src.list ]] &&
    "${deb_src_sudo[@]}" install -m 644 "$tmp/deb-src.list" \
      /etc/apt/sources.list.d/tavolin2-deb-src.list
  rm -rf "$tmp"
  log "added deb-src entries under /etc/apt/sources.list.d/tavolin2-deb-src.*"
  "${deb_src_sudo[@]}" apt-get update -qq
  apt-cache showsrc libsdl1.2 2>/dev/null | grep -q '^Package:' ||
    { log "no source package libsdl1.2 in the archive"; exit 1; }
}
