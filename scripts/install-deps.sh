#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages listed in the given files that are not yet
# installed. Uses sudo when not root; does nothing when all are present.
# What one Debian release needs beside a list goes in a list of the same name
# with the release's codename (packages-test.trixie.txt beside
# packages-test.txt), read when this machine is that release.
# With --build-dep instead of lists: what debian/control's Build-Depends name
# (apt-get build-dep on the source tree, build-essential included), unless
# dpkg-checkbuilddeps finds all of it installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt at work (a desktop's updater, a second build) holds the lock for
# a while; wait for it rather than fail. apt waits only for dpkg's lock, so
# a call that finds the package lists or the downloads locked (two of these
# side by side, both updating) is tried again, for as long.
apt_get() {
  local log waited=0
  log=$(mktemp)
  until "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 "$@" 2>&1 | tee "$log"; [[ ${PIPESTATUS[0]} -eq 0 ]]; do
    if ! grep -q "Could not get lock" "$log" || (( waited >= 900 )); then
      rm -f "$log"
      return 1
    fi
    echo "apt is busy: trying again in 5 s"
    sleep 5
    waited=$((waited + 5))
  done
  rm -f "$log"
}
if [[ ${1:-} == --build-dep ]]; then
  cd "$here/.."
  command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps 2>/dev/null && exit 0
  echo "Installing the build dependencies of debian/control"
  apt_get update -qq
  apt_get build-dep -y -qq --no-install-recommends ./
  exit 0
fi
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
wanted=()
for list in "$@"; do
  [[ -f $here/$list ]] || { echo "install-deps.sh: no list $here/$list" >&2; exit 1; }
  for file in "$here/$list" "$here/${list%.txt}.$codename.txt"; do
    [[ -f $file ]] || continue
    while read -r pkg _; do
      [[ -z "$pkg" || "$pkg" == \#* ]] && continue
      wanted+=("$pkg")
    done < "$file"
  done
done
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
