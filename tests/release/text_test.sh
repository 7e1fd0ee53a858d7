#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tavolin2.nfo and file_id.diz as scripts/release-text.sh writes them: the
# version and every package named, the credits and greetings those of the
# message, the translation named, and a template that breaks a viewer's
# limits refused.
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

# The group and the credits as the message gives them ("Kod: Zirzop.  Grafik:
# ..."), with the message's "$" for s-cedilla written as a plain s.
credits=$(sed -n 's/.*"\(Kod: [^"]*\)".*/\1/p' "$src/src/data/scroll_text.cpp" | tr '$' s)
names=$(echo "$credits" | grep -o ': [A-Za-z ]*' | sed 's/^: //; s/ *$//')
[[ $(echo "$names" | wc -l) -ge 4 ]] || fail "no credits found in the message: '$credits'"
group=$(sed -n 's/.*"Ho\$ geldiniz! \(.*\) gururla sunar.*/\1/p' "$src/src/data/scroll_text.cpp")
for name in $names "$group"; do
    for file in tavolin2.nfo file_id.diz; do
        grep -qF "$name" "$out/$file" && pass "$file credits $name" || fail "$file lacks '$name'"
    done
done

# The greetings: every group the message greets, and the translation named.
greeted=$(sed -n 's/.*"Selamlar: \(.*\)!",$/\1/p; s/.*"\(.*\): sizi unutmadik!",$/\1/p' \
          "$src/src/data/scroll_text.cpp" | tr '$' s | sed 's/, /\n/g; s/ ve /\n/g')
[[ $(echo "$greeted" | wc -l) -ge 7 ]] || fail "no greetings found in the message: '$greeted'"
nfo_text=$(tr '\n' ' ' <"$out/tavolin2.nfo" | tr -s ' ')
while read -r name; do
    [[ $nfo_text == *"$name"* ]] && pass "the .nfo greets $name" || fail "the .nfo does not greet '$name'"
done <<<"$greeted"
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
    copy=$work/copy
    rm -rf "$copy" && mkdir -p "$copy/scripts" && cp -r "$src/packaging" "$copy/"
    cp "$src/scripts/release-text.sh" "$copy/scripts/"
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
