# SPDX-License-Identifier: MIT
# Shared pieces of the desktop tests, sourced by the *_test.sh scripts: a
# private Xvfb, the folder the intro runs in, starting it and finding its
# window, screenshots, and what a software centre finds of an installed tree.
# Expects TAVOLIN_BUILD_DIR (the build tree), TAVOLIN_TEST_TOOLS (where x_probe
# and shot_check live) and, for the AppStream checks, TAVOLIN_APPSTREAM_ID.
#
# Index
#   Results      fail, pass, skip, need, use_sdl, finish
#   The folder   res_folder, make_run_folder
#   Time         now_us, seconds_since, until_passes
#   The intro    start_intro, lead_in_left, wait_window, still_running_after,
#                wait_exit, run_until_term, screenshot, run_from_root
#   The docs     check_readme_links
#   AppStream    summary_in, validate_metainfo, releases_of_changelog,
#                check_appstream

work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin2-test.XXXXXX")
# Seconds to wait for what must happen (a server, a window, an exit) before
# calling it a hang: passing never waits this long, a loaded machine only
# takes longer.
hang_limit=60
intro_pid=
failures=0

cleanup()
{
    [[ -n $intro_pid ]] && kill "$intro_pid" 2>/dev/null && wait "$intro_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# --- results ------------------------------------------------------------------
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass()
{
    echo "ok: $*"
}

# Ends the test as skipped (ctest's SKIP_RETURN_CODE) with the reason.
skip()
{
    echo "SKIPPED: $*"
    exit 77
}

# need PROGRAM...: skips the test, naming the first one missing, unless every
# one is on PATH.
need()
{
    local program
    for program; do
        command -v "$program" >/dev/null || skip "no $program here (scripts/packages-test.txt)"
    done
}

# use_sdl classic|compat: runs what follows on that SDL 1.2, or skips the test
# with the reason it is not on this machine (scripts/sdl12-compat.sh decides).
use_sdl()
{
    local found
    found=$("$TAVOLIN_SOURCE_DIR/scripts/sdl12-compat.sh" "$1" 2>"$work/sdl.err") ||
        skip "$(cat "$work/sdl.err")"
    if [[ $1 == compat ]]; then
        export LD_LIBRARY_PATH=$found${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    fi
    echo "running on $1 SDL 1.2: $found"
}

finish()
{
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

# --- the folder ---------------------------------------------------------------
# The real res/ when the build has made all seventeen pictures, otherwise the
# tests' stand-in set.
res_folder()
{
    local real=$TAVOLIN_BUILD_DIR/res name
    for name in back.dat sl{0..15}.dat; do
        if [[ ! -s $real/$name ]]; then
            local fixture=$work/fixture-res
            if [[ ! -d $fixture ]]; then
                mkdir -p "$fixture"
                "$TAVOLIN_BUILD_DIR/tests/support/standin_res" "$fixture"
                echo "res/: $real/$name is missing, using stand-in pictures" >&2
            fi
            echo "$fixture"
            return
        fi
    done
    echo "$real"
}

# A folder holding only res/ (a link), for the intro to run in.
make_run_folder()
{
    local run=$work/run
    mkdir -p "$run"
    ln -sfn "$(res_folder)" "$run/res"
    echo "$run"
}

# --- time ---------------------------------------------------------------------
# The clock in microseconds.
now_us()
{
    echo "${EPOCHREALTIME/[.,]/}"
}

# seconds_since MICROSECONDS: whole seconds gone by since that time (from
# now_us), rounded up.
seconds_since()
{
    echo $((($(now_us) - $1 + 999999) / 1000000))
}

# until_passes SECONDS COMMAND...: runs COMMAND until it succeeds or SECONDS
# have gone by since the call, and returns its last status; at least one try
# is made. Only the last try's output is shown.
until_passes()
{
    local deadline=$(($(now_us) + $1 * 1000000)) status
    shift
    while :; do
        status=0
        "$@" >"$work/try.out" 2>&1 || status=$?
        if ((status == 0 || $(now_us) >= deadline)); then
            cat "$work/try.out"
            return "$status"
        fi
        sleep 0.1
    done
}

# --- the intro ----------------------------------------------------------------
# The slides begin at frame 274 and frames are never faster than 40 ms, so
# for the first 9 s after the intro starts (intro_started, from now_us) the
# screen shows only the background and the scroller.
lead_in_seconds=9
intro_started=

# start_intro FOLDER: the real program, in FOLDER, on the private display.
start_intro()
{
    intro_started=$(now_us)
    (cd "$1" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$TAVOLIN_BUILD_DIR/tavolin2" >"$work/intro.out" 2>"$work/intro.err") &
    intro_pid=$!
}

# lead_in_left: the seconds of the lead-in still ahead (0 once it is over).
lead_in_left()
{
    local left=$((lead_in_seconds - $(seconds_since "$intro_started")))
    echo $((left > 0 ? left : 0))
}

# Prints the intro's window id once it is mapped; fails after hang_limit.
wait_window()
{
    local id
    for _ in $(seq $((hang_limit * 10))); do
        id=$(xdotool search --onlyvisible --name '^Tavolin 2$' 2>/dev/null | head -n1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        kill -0 "$intro_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "no window appeared; intro stderr:" >&2
    cat "$work/intro.err" >&2
    return 1
}

# Whether the intro is still running after SECONDS.
still_running_after()
{
    sleep "$1"
    kill -0 "$intro_pid" 2>/dev/null
}

# wait_exit SECONDS: waits for the intro to end and sets exit_status to its
# status, or to "running" when it has not ended in time. (Not a $(...): a
# subshell cannot wait for its parent's children.)
exit_status=
wait_exit()
{
    local steps=$(($1 * 20))
    for _ in $(seq "$steps"); do
        if ! kill -0 "$intro_pid" 2>/dev/null; then
            exit_status=0
            wait "$intro_pid" || exit_status=$?
            intro_pid=
            return
        fi
        sleep 0.05
    done
    exit_status=running
}

# run_until_term FOLDER COMMAND...: runs COMMAND from FOLDER on the dummy
# drivers, and once it handles SIGTERM (and so is past its start-up, however
# slow this machine is today) and a second more, sends it one. Sets
# exit_status; stderr goes to $work/run.err.
run_until_term()
{
    local folder=$1 mask
    shift
    (cd "$folder" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" 2>"$work/run.err") &
    intro_pid=$!
    for _ in $(seq $((hang_limit * 20))); do
        mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$intro_pid/status" 2>/dev/null) || break
        [[ -n $mask ]] && ((0x$mask & 1 << (15 - 1))) && break
        sleep 0.05
    done
    sleep 1
    kill -TERM "$intro_pid" 2>/dev/null || true
    wait_exit "$hang_limit"
}

# screenshot WINDOW FILE: the window's pixels, as a 24-bit BMP.
screenshot()
{
    import -window "$1" "bmp3:$2"
}

# run_from_root PROGRAM RES LABEL: PROGRAM, whose data folder's res/ is RES
# (the stand-ins go in when the build has no pictures yet), started from /
# on the dummy drivers and ended by SIGTERM once it runs, must exit with 0.
run_from_root()
{
    local program=$1 res=$2 label=$3 found
    found=$(res_folder)
    [[ $found == "$TAVOLIN_BUILD_DIR/res" ]] || cp "$found"/* "$res/"
    run_until_term / "$program"
    [[ $exit_status == 0 ]] && pass "$label ran from / until SIGTERM" ||
        { fail "$label from /: exit status $exit_status"; cat "$work/run.err"; }
}

# check_readme_links DOC: every page of docs/ that the README installed in the
# folder DOC links to is installed there too, as it is or compressed (dh
# compresses the README and the larger pages).
check_readme_links()
{
    local doc=$1 readme page pages
    readme=$doc/README.md
    [[ -f $readme ]] || readme=$readme.gz
    pages=$(zcat -f "$readme" | grep -oE '\]\(docs/[^)#]+\.md' | sed 's/^](//' | sort -u)
    [[ -n $pages ]] || { fail "the installed README links to no page of docs/"; return; }
    for page in $pages; do
        [[ -f $doc/$page || -f $doc/$page.gz ]] && pass "the README's $page is installed" ||
            fail "the README links to $page, which is not installed"
    done
}

# --- AppStream ----------------------------------------------------------------
# The one-line description in LANGUAGE (en, tr), as packaging/description.txt
# gives it to every place that says what the intro is.
summary_in()
{
    sed -n "s/^$1 //p" "$TAVOLIN_SOURCE_DIR/packaging/description.txt"
}

# validate_metainfo FILE LABEL: appstreamcli's pedantic validation, offline,
# passes FILE and reports nothing but what the file knowingly carries for the
# other AppStream (0.16 calls <developer> unknown, 1.x <developer_name>
# deprecated).
validate_metainfo()
{
    local file=$1 label=$2 report status=0 left
    report=$(appstreamcli validate --pedantic --no-net --no-color "$file" 2>&1) || status=$?
    left=$(grep -E '^[EWIP]: ' <<<"$report" |
           grep -vE ': (unknown-tag developer|developer-name-tag-deprecated)$' || true)
    [[ $status == 0 && -z $left ]] && pass "$label validates pedantically" ||
        fail "$label: appstreamcli validate (status $status): $report"
}

# releases_of_changelog CHANGELOG: "release VERSION YYYY-MM-DD" for each of its
# entries, newest first, as dpkg reads them.
releases_of_changelog()
{
    dpkg-parsechangelog -l "$1" --all --format rfc822 | awk -F': ' '
        $1 == "Version" { version = $2 }
        $1 == "Date" { print version "\t" $2 }' |
    while IFS=$'\t' read -r version date; do
        echo "release $version $(date -u -d "$date" +%F)"
    done
}

# check_appstream ROOT: the AppStream metainfo and the desktop entry of the
# tree installed under ROOT/usr, and the catalogue a software centre would get
# from it: appstreamcli compose run on the tree as Debian's archive runs its
# generator on the package, with the component's name, its summary and
# description in English and Turkish and its icon cached.
check_appstream()
{
    local root=$1 metainfo facts want entry out catalogue report status=0 icon
    metainfo=$root/usr/share/metainfo/$TAVOLIN_APPSTREAM_ID.metainfo.xml
    [[ -f $metainfo ]] || { fail "no /usr/share/metainfo/$TAVOLIN_APPSTREAM_ID.metainfo.xml"; return; }
    validate_metainfo "$metainfo" "the metainfo"
    facts=$(python3 "${BASH_SOURCE[0]%/*}/appstream.py" "$metainfo") || { fail "the metainfo does not parse"; return; }
    # The developer is the group the message's first passage presents.
    local group
    group=$(sed -n 's/.*"Ho\$ geldiniz! \(.*\) gururla sunar.*/\1/p' \
            "$TAVOLIN_SOURCE_DIR/src/data/scroll_text.cpp")
    for want in "id $TAVOLIN_APPSTREAM_ID" "name Tavolin 2" "summary $(summary_in en)" \
                "summary[tr] $(summary_in tr)" "launchable tavolin2.desktop" "developer $group"; do
        grep -qxF "$want" <<<"$facts" && pass "metainfo: $want" || fail "metainfo lacks '$want'"
    done
    want=$(releases_of_changelog "$TAVOLIN_SOURCE_DIR/debian/changelog")
    [[ $(grep '^release ' <<<"$facts") == "$want" ]] && pass "releases are the changelog's: ${want//$'\n'/, }" ||
        fail "metainfo releases: $(grep '^release ' <<<"$facts"), the changelog's: $want"

    entry=$root/usr/share/applications/tavolin2.desktop
    desktop-file-validate "$entry" && pass "desktop entry validates" || fail "desktop entry does not validate"
    for want in 'Name[tr]=Tavolin 2' "Comment=$(summary_in en)" "Comment[tr]=$(summary_in tr)"; do
        grep -qxF "$want" "$entry" && pass "entry: $want" || fail "entry lacks '$want'"
    done
    for want in Keywords 'Keywords\[tr\]'; do
        grep -qE "^$want=([^;]+;)+\$" "$entry" && pass "entry has ${want//\\/}" || fail "entry lacks ${want//\\/}"
    done

    out=$work/catalogue
    rm -rf "$out"
    report=$(appstreamcli compose --no-net --no-color --print-report=full --origin=tavolin2 \
             --result-root="$out" "$root" 2>&1) || status=$?
    catalogue=$out/usr/share/swcatalog/xml/tavolin2.xml.gz
    # Its report holds hints, each under its severity's letter.
    if [[ $status != 0 || ! -s $catalogue ]] || grep -qE '^ *[EW]: ' <<<"$report"; then
        fail "appstreamcli compose (status $status): $report"
        return
    fi
    pass "appstreamcli compose built a catalogue"
    local composed
    composed=$(python3 "${BASH_SOURCE[0]%/*}/appstream.py" "$catalogue") || { fail "the catalogue does not parse"; return; }
    for want in "id $TAVOLIN_APPSTREAM_ID" "name Tavolin 2" "summary $(summary_in en)" \
                "summary[tr] $(summary_in tr)" "developer $group"; do
        grep -qxF "$want" <<<"$composed" && pass "catalogue: $want" || fail "catalogue lacks '$want'"
    done
    for want in description 'description\[tr\]'; do
        [[ $(grep -E "^$want " <<<"$composed") == "$(grep -E "^$want " <<<"$facts")" ]] &&
            pass "catalogue: the metainfo's ${want//\\/}" || fail "catalogue: ${want//\\/} differs from the metainfo's"
    done
    [[ -n $(grep -E '^description\[tr\] ' <<<"$composed") ]] || fail "catalogue: no Turkish description"
    icon=$(sed -n 's/^icon cached 64x64 //p' <<<"$composed" | head -n1)
    if [[ -n $icon && -f $out/usr/share/swcatalog/icons/tavolin2/64x64/$icon ]] &&
       [[ $(identify -format '%wx%h' "$out/usr/share/swcatalog/icons/tavolin2/64x64/$icon") == 64x64 ]]; then
        pass "catalogue: a cached 64x64 icon, $icon"
    else
        fail "catalogue: no cached 64x64 icon ($icon)"
    fi
}
