#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release of the commit checked out, everything in one folder:
#   BUILD/release/tavolin2-VERSION/
#     tavolin2_VERSION_ARCH.deb      the Debian package of each architecture
#     tavolin2-VERSION-windows.zip   make windows
#     tavolin2-VERSION-web.zip       make web: the site, under one folder
#     tavolin2-VERSION-1080p.mp4     make video
#     tavolin2-VERSION-2160p.mp4     make video SIZE=2160p: the 4K master
#     tavolin2-VERSION.tar.gz        the source (scripts/source-tarball.sh)
#     tavolin2.nfo, file_id.diz      the release text
#     SHA256SUMS                     for sha256sum -c
# Two runs on one commit write the same bytes in every file, wherever the clone
# is, whoever runs it and whenever: the dates are the commit's
# (SOURCE_DATE_EPOCH; the package's, debian/changelog's), and the time zone,
# locale and umask are fixed here. The source tarball unpacked is a tree it
# runs in too, with no git and no settings: it knows the commit's date and
# files from the tarball's manifest, and makes the same release again.
# Usage: scripts/release.sh [BUILD [ARCH...]]   (make release)
#   BUILD  the build folder (build); ARCH the packages' architectures (this
#   machine's alone; make release names it, arm64 and armhf)
#   TAVOLIN_RELEASE_DIRTY=1 releases a tree with uncommitted changes anyway
#   RELEASE_VIDEO_SECONDS=S renders the 4K video S seconds long instead of the
#   whole pass (about 14 minutes of CPU, docs/release.md): enough to show that
#   it is reproducible, not a release to publish; the 1080p one stays whole
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build}
shift || true
arches=("$@")
[[ ${#arches[@]} -gt 0 ]] || arches=("$(dpkg --print-architecture)")
native=$(dpkg --print-architecture)

log() { echo "release: $*"; }
die() { echo "release: $*" >&2; exit 1; }

export TZ=UTC LC_ALL=C.UTF-8 LANGUAGE=
umask 022
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(scripts/source-tarball.sh --date) || die "no date for the release"
fi
export SOURCE_DATE_EPOCH
changed=$(scripts/source-tarball.sh --changed) || die "cannot tell whether the tree is as committed"
if [[ -n $changed ]]; then
    [[ ${TAVOLIN_RELEASE_DIRTY:-} == 1 ]] ||
        die "the tree has uncommitted changes, so the release would not be the commit's (TAVOLIN_RELEASE_DIRTY=1 goes on)"
    log "warning: uncommitted changes go into this release"
fi
version=$(sed -n 's/^project(tavolin2 VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "no version in CMakeLists.txt's project()"
name=tavolin2-$version
out=$build/release/$name
rm -rf "$build/release"
mkdir -p "$out"
log "$name, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'), into $out"

make_quiet() {
    local what=$1 logfile=$build/release/$2.log
    shift 2
    make "$@" BUILD="$build" >"$logfile" 2>&1 || { tail -30 "$logfile" >&2; die "$what failed: $logfile"; }
}

# The package is make package's own: dpkg-buildpackage dates it from
# debian/changelog, as it does without a release.
packages=()
for arch in "${arches[@]}"; do
    rm -f "$build"/tavolin2_*_"$arch".deb
    (
        [[ ! -f debian/changelog ]] || unset SOURCE_DATE_EPOCH
        if [[ $arch == "$native" ]]; then
            make_quiet "the $arch package" package-$arch package
        else
            make_quiet "the $arch package" package-$arch package ARCH="$arch"
        fi
    )
    debs=("$build"/tavolin2_"$version"*_"$arch".deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || die "make package left no single tavolin2_${version}*_$arch.deb"
    cp "${debs[0]}" "$out/"
    packages+=("$(basename "${debs[0]}")")
    log "${packages[-1]}"
done

make_quiet "the Windows zip" windows windows
cp "$build/windows/tavolin2-windows.zip" "$out/$name-windows.zip"
log "$name-windows.zip"

# The site is whatever the web build puts in its folder, so it starts empty.
rm -rf "$build/web"
make_quiet "the web build" web web
site=$build/release/$name-web
cp -a "$build/web" "$site"
scripts/zip-tree.sh "$out/$name-web.zip" "$site"
rm -rf "$site"
log "$name-web.zip"

# The videos' progress lines show on a terminal.
seconds=${RELEASE_VIDEO_SECONDS:-}
[[ -z $seconds || $seconds =~ ^[1-9][0-9]*$ ]] || die "RELEASE_VIDEO_SECONDS must be a whole number of seconds, not '$seconds'"
[[ -z $seconds ]] || log "warning: RELEASE_VIDEO_SECONDS=$seconds: the 4K video is cut short, not for publishing"
declare -A cut=([1080p]="" [2160p]=$seconds)
for size in 1080p 2160p; do
    log "$name-$size.mp4 (the slow ones: minutes)"
    make video BUILD="$build" SIZE=$size VIDEO_SECONDS="${cut[$size]}" >"$build/release/video-$size.log" ||
        { tail -30 "$build/release/video-$size.log" >&2; die "the $size video failed: $build/release/video-$size.log"; }
done
cp "$build/video/tavolin2.mp4" "$out/$name-1080p.mp4"
cp "$build/video/tavolin2-2160p.mp4" "$out/$name-2160p.mp4"
# The sound as a viewer gets it, decoded and measured: a whole video off the
# upload level stops the release; a cut one may be off, its fade being most of it.
for size in 1080p 2160p; do
    if level=$("$build/tavolin2-video" --loudness "$out/$name-$size.mp4" 2>/dev/null); then
        log "$level"
    elif [[ -n ${cut[$size]} && -n $level ]]; then
        log "$level (cut short, off the upload level)"
    else
        die "${level:-$name-$size.mp4: no sound to measure}: not at the upload level (tavolin2-video --help)"
    fi
done

scripts/source-tarball.sh "$out/$name.tar.gz"
log "$name.tar.gz"

scripts/release-text.sh "$version" "$out" "${packages[@]}"
log "tavolin2.nfo, file_id.diz"

(cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs sha256sum -- >SHA256SUMS)
(cd "$out" && sha256sum --quiet -c SHA256SUMS)
log "SHA256SUMS"
log "done: $out"
