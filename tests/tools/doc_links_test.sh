#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The project's pages link to what is there: every relative link in the
# Markdown files at the top and in docs/ names a file that exists and, after a
# #, a heading that page has (as the anchor a Markdown viewer makes of it:
# lower case, punctuation dropped, spaces as hyphens). The README's details
# live one link away, so a page renamed or a heading reworded must take its
# links along.
# Usage: doc_links_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
anchor() { tr 'A-Z' 'a-z' | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'; }
# The anchors of a page's headings, one a line (headings inside code blocks
# left out).
anchors() {
    awk '/^```/ { code = !code } !code && /^#+ / { sub(/^#+ +/, ""); print }' "$1" | anchor
}
failures=0
links=0
for page in *.md docs/*.md; do
    while IFS= read -r target; do
        [[ $target == *://* || $target == mailto:* ]] && continue
        links=$((links + 1))
        file=${target%%#*}
        fragment=
        [[ $target == *#* ]] && fragment=${target#*#}
        path=$page
        if [[ -n $file ]]; then
            path=$(dirname "$page")/$file
            if [[ ! -e $path ]]; then
                echo "FAIL: $page links to $target: no $path"
                failures=$((failures + 1))
                continue
            fi
        fi
        if [[ -n $fragment && $path == *.md ]] && ! anchors "$path" | grep -qxF "$fragment"; then
            echo "FAIL: $page links to $target: $path has no heading #$fragment"
            failures=$((failures + 1))
        fi
    done < <(grep -oE '\]\([^) ]+\)' "$page" | sed -E 's/^\]\((.*)\)$/\1/')
done
((failures == 0)) || exit 1
echo "ok: all $links links between the pages lead somewhere"
