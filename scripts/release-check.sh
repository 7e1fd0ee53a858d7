#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a release can be rebuilt to the same bytes by someone else on
# another machine, and compares every file of the two releases:
#   the first   from a fresh clone of the commit checked out, with this user's
#               cache of libraries;
#   the second  from that clone's source tarball unpacked (no git, no
#               settings: what a user of the tarball has), deeper and under
#               another name, with a library cache of its own that starts
#               empty at a path of another length (the browser and Windows
#               libraries are built again from Debian's sources, as on another
#               machine), the directories of its source tree and of that
#               cache listed in shuffled order (disorderfs, where FUSE works;
#               it says when not), and
#               another time zone, locale (generated here), umask, user name
#               and home folder, as Debian's reprotest varies them.
# The first runs on half the cores, the second on all, so that a core count
# that reaches a file shows, and the second, which builds more, has more.
# The arm64 and armhf chroots are shared: they are the build machine, like this
# system itself, not something the release builds (and making them again
# would fetch 2 x 1.8 GB). The two releases run side by side, which on two
# cores takes less time than one after the other: much of a release is one
# process at a time. Where files differ, diffoscope (if
# installed) says how, in a report beside them.
#   scripts/release-check.sh [ARCH...]   (make release-check)
#   TAVOLIN_CHECK_DIR   where the releases go (build-release-check/ in this tree)
#   RELEASE_VIDEO_SECONDS  how long a 4K video the two releases render (20 s
#                       unless set): its reproducibility shows in its first
#                       seconds as in the whole, which would cost each release
#                       many minutes more
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=${TAVOLIN_CHECK_DIR:-$root/build-release-check}
cache=${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}
[[ -z $(git -C "$root" status --porcelain) ]] ||
    echo "release-check: uncommitted changes are not checked: the clones hold $commit" >&2
unset SOURCE_DATE_EPOCH
export RELEASE_VIDEO_SECONDS=${RELEASE_VIDEO_SECONDS:-20}

log() { echo "release-check: $*"; }
die() { echo "release-check: $*" >&2; exit 1; }

# A shuffled view left mounted by a run that was killed is unmounted first.
unshuffle() {
    local mount
    for mount in "$work"/second/*/*/; do
        mountpoint -q "$mount" && { fusermount3 -u "$mount" 2>/dev/null || umount "$mount"; }
    done
    return 0
}
shopt -s nullglob
unshuffle
rm -rf "$work"
mkdir -p "$work"
trap unshuffle EXIT

first=$work/one/tavolin2
git clone -q --no-hardlinks --no-checkout "$root" "$first"
git -C "$first" checkout -q --detach "$commit"
version=$(sed -n 's/^project(tavolin2 VERSION \([^ )]*\).*/\1/p' "$first/CMakeLists.txt")
name=tavolin2-$version

# The second release's source is the tarball the first release ships, made
# here the same way beforehand, so that the two can run side by side; the
# comparison of the two releases' tarballs then checks it too.
"$first/scripts/source-tarball.sh" "$work/$name.tar.gz"
mkdir -p "$work/unpacked"
tar -xzf "$work/$name.tar.gz" -C "$work/unpacked"
second=$work/second/place-of-another-name/$name
other_cache=$work/second/a-cache-of-its-own/tavolin2
mkdir -p "$second" "$other_cache" "$work/cache-unshuffled"
# The second's own cache, empty but for a link to the chroots.
[[ ! -d $cache/cross ]] || ln -s "$cache/cross" "$work/cache-unshuffled/cross"

# shuffle FOLDER VIEW: VIEW shows FOLDER with every directory listed in
# shuffled order, or, where disorderfs cannot, becomes FOLDER itself.
order="shuffled (disorderfs)"
shuffle() {
    local why=
    if ! command -v disorderfs >/dev/null; then
        why="no disorderfs: scripts/packages-release-check.txt"
    elif [[ ! -c /dev/fuse ]]; then
        why="no /dev/fuse here, so no disorderfs"
    elif ! disorderfs --shuffle-dirents=yes "$1" "$2" >"$work/disorderfs.log" 2>&1; then
        why="disorderfs could not mount: $(tail -1 "$work/disorderfs.log")"
    fi
    if [[ -n $why ]]; then
        rmdir "$2"
        mv "$1" "$2"
        order="the file system's own order ($why)"
    fi
}
shuffle "$work/unpacked/$name" "$second"
shuffle "$work/cache-unshuffled" "$other_cache"

# Locales of its own, generated into the check's folder: the system needs none.
locales=$work/locales
mkdir -p "$locales"
locale_vars=(LANG=C.UTF-8 LC_CTYPE=C.UTF-8)
if localedef -i tr_TR -f UTF-8 "$locales/tr_TR.UTF-8" >/dev/null 2>&1 &&
    localedef -i fr_FR -f UTF-8 "$locales/fr_FR.UTF-8" >/dev/null 2>&1; then
    locale_vars=(LOCPATH="$locales" LANG=fr_FR.UTF-8 LC_CTYPE=tr_TR.UTF-8)
else
    log "no tr_TR or fr_FR locale could be generated (the locales package): C.UTF-8 instead"
fi

# Fewer cores for the first, to catch a count that reaches a file: the first
# half of those this process may use.
cores=$(nproc)
few=$(( cores > 1 ? cores / 2 : 1 ))
cpus=$(python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$few")

start=$SECONDS
log "first release, in $first, on $few of $cores cores"
(cd "$first" && JOBS=$few taskset -c "$cpus" make release BUILD=build "RELEASE_ARCHES=$*" \
    >"$work/one.log" 2>&1 &&
    log "first release made in $((SECONDS - start)) s") &
one_job=$!
log "second release, in $second, from the source tarball, on $cores cores," \
    "its cache in $other_cache, its files and its cache's in $order"
mkdir -p "$work/home-of-someone-else"
(cd "$second" && umask 0002 &&
    env -u LC_ALL -u LANGUAGE TZ=Pacific/Kiritimati "${locale_vars[@]}" \
        USER=someone-else LOGNAME=someone-else HOME="$work/home-of-someone-else" \
        TAVOLIN_CACHE="$other_cache" make release BUILD=build "RELEASE_ARCHES=$*" \
        >"$work/two.log" 2>&1 &&
    log "second release made in $((SECONDS - start)) s") &
two_job=$!
failed=()
wait $one_job || failed+=(one)
wait $two_job || failed+=(two)
for run in "${failed[@]}"; do
    tail -30 "$work/$run.log" >&2
    log "the $run release failed: $work/$run.log"
done
[[ ${#failed[@]} -eq 0 ]] || exit 1

one=$first/build/release/$name
two=$second/build/release/$name
names=$( (cd "$one" && ls; cd "$two" && ls) | LC_ALL=C sort -u)
status=0
for file in $names; do
    if [[ ! -f $one/$file || ! -f $two/$file ]]; then
        log "DIFFERS $file: in one release only"
        status=1
    elif cmp -s "$one/$file" "$two/$file"; then
        log "same    $file"
    else
        log "DIFFERS $file"
        status=1
        # SHA256SUMS differs where another file does, which says it all; a
        # video that differs everywhere could keep diffoscope busy for long.
        if [[ $file != SHA256SUMS ]] && command -v diffoscope >/dev/null; then
            timeout 600 diffoscope --text "$work/$file.diffoscope.txt" "$one/$file" "$two/$file" \
                >/dev/null 2>&1 || true
            if [[ -s $work/$file.diffoscope.txt ]]; then
                head -60 "$work/$file.diffoscope.txt"
                log "diffoscope's report: $work/$file.diffoscope.txt"
            fi
        fi
    fi
done
[[ $status -eq 0 ]] && log "the two releases are the same, file for file ($order)" ||
    log "the releases differ"
exit $status
