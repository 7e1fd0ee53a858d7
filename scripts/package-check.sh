#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the packages in OUT as `make source-package` left them: lintian on
# the .changes (and so on the .dsc and the .debs it lists), failing on any
# error or warning, then the package's autopkgtest (debian/tests) with
# autopkgtest's null runner, which needs no container or virtual machine:
# the test bed is this machine, so the package is installed here (with the
# test's dependencies, which stay), and removed again afterwards unless it was
# installed before. As root or with sudo. The autopkgtest log and artifacts go
# in OUT/autopkgtest.
# Usage: scripts/package-check.sh OUT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 1 ]] || { echo "usage: $0 OUT" >&2; exit 2; }
out=$(cd "$1" && pwd)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"$root/scripts/install-deps.sh" packages-package.txt

version=$(cd "$root" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
changes=$out/tavolin2_${version}_$arch.changes
dsc=$out/tavolin2_$version.dsc
deb=$out/tavolin2_${version}_$arch.deb
for file in "$changes" "$dsc" "$deb"; do
  [[ -f $file ]] || { echo "package-check.sh: no $file (make source-package)" >&2; exit 1; }
done

echo "lintian on $(basename "$changes")"
# lintian leaves folders of its own in TMPDIR: one in OUT, removed after.
rm -rf "$out/lintian-tmp" && mkdir "$out/lintian-tmp"
TMPDIR=$out/lintian-tmp lintian --fail-on error,warning --pedantic --display-info --display-experimental "$changes"
rm -rf "$out/lintian-tmp"

installed=$(dpkg-query -W -f='${Status}' tavolin2 2>/dev/null || true)
rm -rf "$out/autopkgtest"
status=0
# Handed the .deb, autopkgtest would serve it through an apt source and a pin
# of its own under /etc/apt while the test runs; installed first, it is the
# package the test finds, and apt's configuration is only read.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
  install -y -qq --no-install-recommends --reinstall "$deb" >/dev/null || status=$?
[[ $status -ne 0 ]] ||
  "${sudo[@]}" autopkgtest --no-built-binaries --output-dir "$out/autopkgtest" "$dsc" -- null || status=$?
# Through sudo its output is root's: hand it back, so the build folder stays
# the user's to remove.
[[ ${#sudo[@]} -eq 0 || ! -e $out/autopkgtest ]] || "${sudo[@]}" chown -R "$(id -u):$(id -g)" "$out/autopkgtest"
if [[ $installed != "install ok installed" ]]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    purge -y -qq tavolin2 >/dev/null
fi
exit "$status"
