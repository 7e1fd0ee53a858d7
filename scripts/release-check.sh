#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a release can be rebuilt to the same bytes: makes the release of
# the commit checked out twice, each from a fresh clone of it in a folder of
# its own, the second a few minutes later, deeper and under another name, with
# another time zone, locale, umask, user name, home folder and number of cores
# (as Debian's reprotest varies them), and compares every file of the two. The
# libraries' cache stays the one of this user, so nothing is fetched. Where they
# differ, diffoscope (if installed) says how, in a report beside them.
#   scripts/release-check.sh [ARCH...]   (make release-check)
#   TAVOLIN_CHECK_DIR   where the clones go (build-release-check/ in this tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=${TAVOLIN_CHECK_DIR:-$root/build-release-check}
[[ -z $(git -C "$root" status --porcelain) ]] ||
    echo "release-check: uncommitted changes are not checked: the clones hold $commit" >&2

log() { echo "release-check: $*"; }
rm -rf "$work"
mkdir -p "$work"

# clone FOLDER: a fresh clone of the commit, without a link to this one.
clone() {
    git clone -q --no-hardlinks --no-checkout "$root" "$1"
    git -C "$1" checkout -q --detach "$commit"
}

first=$work/one/tavolin2
second=$work/second/place/of-another-name
clone "$first"
clone "$second"

start=$SECONDS
log "first release, in $first"
(cd "$first" && make release BUILD=build "RELEASE_ARCHES=$*" >"$work/one.log" 2>&1) ||
    { tail -30 "$work/one.log" >&2; log "the first release failed: $work/one.log"; exit 1; }
log "first release made in $((SECONDS - start)) s"

# Fewer cores where there are more than two, to catch a count that reaches a file.
cores=$(nproc)
few=$(( cores > 2 ? cores / 2 : cores ))
start=$SECONDS
log "second release, in $second, on $few of $cores cores"
mkdir -p "$work/home-of-someone-else"
(cd "$second" && umask 0002 &&
    env TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 LC_ALL= LC_CTYPE=tr_TR.UTF-8 \
        USER=someone-else LOGNAME=someone-else HOME="$work/home-of-someone-else" \
        TAVOLIN_CACHE="${TAVOLIN_CACHE:-$HOME/.cache/tavolin2}" JOBS=$few \
        taskset -c "0-$((few - 1))" make release BUILD=build "RELEASE_ARCHES=$*" >"$work/two.log" 2>&1) ||
    { tail -30 "$work/two.log" >&2; log "the second release failed: $work/two.log"; exit 1; }
log "second release made in $((SECONDS - start)) s"

one=$(echo "$first"/build/release/tavolin2-*)
two=$(echo "$second"/build/release/tavolin2-*)
names=$( (cd "$one" && ls; cd "$two" && ls) | LC_ALL=C sort -u)
status=0
for name in $names; do
    if [[ ! -f $one/$name || ! -f $two/$name ]]; then
        log "DIFFERS $name: in one release only"
        status=1
    elif cmp -s "$one/$name" "$two/$name"; then
        log "same    $name"
    else
        log "DIFFERS $name"
        status=1
        # SHA256SUMS differs where another file does, which says it all; a
        # video that differs everywhere could keep diffoscope busy for long.
        if [[ $name != SHA256SUMS ]] && command -v diffoscope >/dev/null; then
            timeout 600 diffoscope --text "$work/$name.diffoscope.txt" "$one/$name" "$two/$name" \
                >/dev/null 2>&1 || true
            if [[ -s $work/$name.diffoscope.txt ]]; then
                head -60 "$work/$name.diffoscope.txt"
                log "diffoscope's report: $work/$name.diffoscope.txt"
            fi
        fi
    fi
done
[[ $status -eq 0 ]] && log "the two releases are the same, file for file" ||
    log "the releases differ"
exit $status
