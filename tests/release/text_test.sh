#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tavolin2.nfo and file_id.diz as scripts/release-text.sh writes them: the
# version and every package named, the credits and greetings (and the page's
# credits) taken from the message, the translation named, and a template that
# breaks a viewer's limits refused.
source "$(dirname "$0")/lib.sh"
src=$TAVOLIN_SOURCE_DIR
out=$work/release
debs=(tavolin2_${TAVOLIN_VERSION}-1_amd64.deb tavolin2_${TAVOLIN_VERSION}-1_arm64.deb)
"$src/scripts/release-text.sh" "$TAVOLIN_VERSION" "$out" "${debs[@]}" || fail "release-text.sh failed"

for file in tavolin2.nfo file_id.diz; do
    grep -qF "$TAVOLIN_VERSION" "$out/$file" && pass "$file names $TAVOLIN_VERSION" ||
        fail "$file does not name version $TAVOLIN_VERSION"
done
for deb in "${debs[@]}"; do
    grep -qx "  $deb" "$out/tavolin2.nfo" && pass "the .nfo lists $deb" || fail "the .nfo does not list $deb"
done
grep -q '@[A-Z]*@' "$out/tavolin2.nfo" "$out/file_id.diz" && fail "a placeholder is left" ||
    pass "no placeholder left"

# The credits and greetings are the message's: in a copy of the tree where the
# message names another group, coder and greeted group, the texts and the page
# name them instead, "$" written as s (and as s-cedilla on the page).
# copy_tree: the parts release-text.sh and credits.py read, in $work/copy.
copy_tree() {
    copy=$work/copy
    rm -rf "$copy" && mkdir -p "$copy/scripts" "$copy/src/data" "$copy/web"
    cp -r "$src/packaging" "$copy/"
    cp "$src/scripts/release-text.sh" "$src/scripts/credits.py" "$copy/scripts/"
    cp "$src/src/data/scroll_text.cpp" "$copy/src/data/"
    cp "$src/web/index.html" "$copy/web/"
}
copy_tree
sed -i 's/Karpuz Kabugu/Kavun Kabugu/g; s/Kod: Zirzop\./Kod: Ka$ik./; s/Gazoz Design/Ayran Design/' \
    "$copy/src/data/scroll_text.cpp"
"$copy/scripts/release-text.sh" "$TAVOLIN_VERSION" "$copy/out" x.deb || fail "renamed: release-text.sh failed"
python3 "$copy/scripts/credits.py" html "$copy/web/index.html" >"$copy/out/index.html" ||
    fail "renamed: credits.py html failed"
for file in tavolin2.nfo file_id.diz index.html; do
    want=("Kavun Kabugu" "$([[ $file == index.html ]] && echo 'Ka&#351;ik' || echo Kasik)")
    [[ $file == tavolin2.nfo ]] && want+=("Ayran Design")
    for name in "${want[@]}"; do
        grep -qF "$name" "$copy/out/$file" && pass "renamed: $file names $name" ||
            fail "renamed: $file lacks '$name'"
    done
    for old in "Karpuz Kabugu" Zirzop "Gazoz Design" "<!--CREDITS-->"; do
        grep -qF "$old" "$copy/out/$file" && fail "renamed: $file still has '$old'" ||
            pass "renamed: $file has no '$old'"
    done
done

# A message without one of the passages the credits come from is refused in a
# line naming the passage's form.
copy_tree
sed -i '/"Selamlar: /d' "$copy/src/data/scroll_text.cpp"
if "$copy/scripts/release-text.sh" "$TAVOLIN_VERSION" "$copy/out" x.deb 2>"$work/err"; then
    fail "a message greeting nobody was written"
elif [[ $(wc -l <"$work/err") -eq 1 ]] && grep -qF "Selamlar" "$work/err"; then
    pass "a message greeting nobody refused: $(cat "$work/err")"
else
    fail "a message greeting nobody: not one line naming it: $(cat "$work/err")"
fi

grep -qF docs/message.md "$out/tavolin2.nfo" && [[ -f $src/docs/message.md ]] &&
    pass "the .nfo points to docs/message.md" || fail "the .nfo names no translation in the source"

# Templates that a viewer would show wrong, each in a copy of the tree.
cases=(
    "nfo|a line of 81 columns|$(printf 'x%.0s' {1..81})"
    "nfo|a letter beyond 7-bit ASCII|Kalemtiraş"
    "nfo|a tab|a	b"
    "diz|a line of 46 columns|$(printf 'x%.0s' {1..46})"
    "diz|an eleventh line|lines:11"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r which what text <<<"$entry"
    copy_tree
    template=$copy/packaging/release/$([[ $which == nfo ]] && echo tavolin2.nfo.in || echo file_id.diz.in)
    if [[ $text == lines:* ]]; then # as many short lines as make the file that long
        for ((n = $(wc -l <"$template"); n < ${text#lines:}; ++n)); do echo line; done >>"$template"
    else
        printf '%s\n' "$text" >>"$template"
    fi
    if "$copy/scripts/release-text.sh" "$TAVOLIN_VERSION" "$copy/out" x.deb 2>"$work/err"; then
        fail "$which with $what was written"
    elif [[ $(wc -l <"$work/err") -eq 1 ]]; then
        pass "$which with $what refused: $(cat "$work/err")"
    else
        fail "$which with $what: not one line: $(cat "$work/err")"
    fi
done
finish
