#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cross builds' chroot for one target architecture (arm64, armhf): a
# Debian of this machine's release and architecture, made by mmdebstrap from
# Debian's archive into the cache, with the target added as a foreign
# architecture inside it (never to this machine's apt), its cross compiler,
# its SDL -dev packages, and qemu-user to run its programs (called by name: no
# binfmt handler is registered anywhere). A stamp names what the chroot was
# made from; a later run with the same stamp only prints the chroot's folder.
#   scripts/cross-chroot.sh ARCH            make it when needed, print the folder
#   scripts/cross-chroot.sh --cached ARCH   print the folder if made, else fail
#                                           (status 3) without fetching anything
#   scripts/cross-chroot.sh --run ARCH CMD  run CMD in it as root, with /proc,
#                                           /dev and /tmp of its own
#   TAVOLIN_CACHE=/some/dir ...   cache somewhere else than ~/.cache/tavolin2
#   TAVOLIN_CROSS_SUITE=trixie    another Debian release than this machine's
# Needs root or sudo (mmdebstrap and chroot), as installing packages does.
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log() { echo "cross-chroot: $*" >&2; }
trap 'log "stopped: line $LINENO of ${BASH_SOURCE[0]##*/} failed"' ERR

mode=make
case ${1:-} in
--cached) mode=cached; shift ;;
--run) mode=run; shift ;;
esac
arch=${1:-}
case $arch in
arm64 | armhf) ;;
*) log "usage: cross-chroot.sh [--cached | --run] arm64|armhf [COMMAND...]"; exit 2 ;;
esac
shift

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
# Debian's own release on Debian; a derivative builds in the Debian it comes from.
suite=${TAVOLIN_CROSS_SUITE:-}
if [[ -z $suite ]]; then
  suite=$(. /etc/os-release && [[ ${ID:-} == debian ]] && echo "${VERSION_CODENAME:-}" || true)
  suite=${suite:-bookworm}
fi
mirror=${TAVOLIN_CROSS_MIRROR:-http://deb.debian.org/debian}
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}/cross
root=$cache/$suite-$arch
stamp=$cache/$suite-$arch.stamp

# The package's build dependencies for a cross build (debian/control, with the
# build profiles cross and nocheck), and what the tests need beside them: the
# generators run natively (cmake, pkgconf, libstb-dev, icoutils), the
# program is built with the target's compiler and libraries, and the target's
# programs run under qemu-user on a private X server (the generators too, for
# the tests to compare what they make there with what they make here).
packages=(
  debhelper cmake pkgconf libstb-dev icoutils fakeroot
  "crossbuild-essential-$arch"
  "libsdl1.2-dev:$arch" "libsdl-mixer1.2-dev:$arch" "libstb-dev:$arch"
  qemu-user-static xvfb xdotool x11-utils x11-apps
)
control=$here/../debian/control
wanted=$(printf '%s\n' "suite $suite" "mirror $mirror" "${packages[@]}" |
  cat - "$here/cross-chroot.sh" "$control" | sha256sum | cut -d' ' -f1)

made() { [[ -f $stamp && $(cat "$stamp") == "$wanted" ]]; }

run_in() {
  # A mount namespace of its own: /proc, /dev and /tmp are gone when it ends.
  "${sudo[@]}" unshare --mount --propagation private --fork -- sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      LC_ALL=C.UTF-8 "$@"' sh "$root" "$@"
}

case $mode in
cached)
  made || { log "no $arch chroot in $cache: scripts/cross-chroot.sh $arch makes it"; exit 3; }
  echo "$root"
  exit 0
  ;;
run)
  made || { log "no $arch chroot in $cache: scripts/cross-chroot.sh $arch makes it"; exit 3; }
  run_in "$@"
  exit
  ;;
esac

mkdir -p "$cache"
exec 9>"$cache/.lock-$suite-$arch"
flock 9
if made; then
  echo "$root"
  exit 0
fi
command -v mmdebstrap >/dev/null ||
  { log "mmdebstrap is missing (scripts/packages-build.txt)"; exit 1; }
log "making the $suite $arch chroot in $root (a few minutes, once)"
start=$SECONDS
"${sudo[@]}" rm -rf "$root" "$stamp"
# buildd: essential packages and build-essential, as Debian's build machines have.
"${sudo[@]}" mmdebstrap --mode=root --variant=buildd --architectures="$(dpkg --print-architecture),$arch" \
  --include="$(IFS=,; echo "${packages[*]}")" \
  --customize-hook='mkdir -p "$1/build" "$1/tmp/control/debian"' \
  --customize-hook="upload $control /tmp/control/debian/control" \
  --customize-hook="chroot \"\$1\" apt-get build-dep -y -a$arch -Pcross,nocheck /tmp/control" \
  --customize-hook='rm -rf "$1/tmp/control"' \
  "$suite" "$root" "$mirror" >&2
echo "$wanted" >"$stamp"
log "made in $((SECONDS - start)) s"
echo "$root"
