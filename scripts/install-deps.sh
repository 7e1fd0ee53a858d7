#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages listed in the given files that are not yet
# installed. Uses sudo when not root; does nothing when all are present.
# What one Debian release needs beside a list goes in a list of the same name
# with the release's codename (packages-test.trixie.txt beside
# packages-test.txt), read when this machine is that release.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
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
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt at work (a desktop's updater, a second build) holds the lock for
# a while; wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
