#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/zip-tree.sh: one tree made twice, in other folders, at other times,
# under another umask and with its files created in another order, zips to the
# same bytes, its entries in name order, dated SOURCE_DATE_EPOCH.
source "$(dirname "$0")/lib.sh"
src=$TAVOLIN_SOURCE_DIR
export SOURCE_DATE_EPOCH=1700000000 # 2023-11-14 22:13:20 UTC

# make_tree FOLDER ORDER: the same files, created in ORDER (forward or back).
make_tree() {
    local folder=$1/site names=(b.txt a.js sub/z.data sub/c.html run.sh)
    [[ $2 == back ]] && names=(run.sh sub/c.html sub/z.data a.js b.txt)
    mkdir -p "$folder/sub"
    for name in "${names[@]}"; do
        echo "$name" >"$folder/$name"
    done
    chmod +x "$folder/run.sh"
}
(umask 022 && make_tree "$work/one" forward && touch -d '2001-01-01' "$work/one/site/a.js")
(umask 002 && make_tree "$work/two/deeper" back)
TZ=UTC "$src/scripts/zip-tree.sh" "$work/one.zip" "$work/one/site"
TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$src/scripts/zip-tree.sh" "$work/two.zip" "$work/two/deeper/site/"

cmp -s "$work/one.zip" "$work/two.zip" && pass "the same bytes" || fail "the two zips differ"
listing=$(unzip -Z1 "$work/one.zip" | tr '\n' ' ')
want="site/ site/a.js site/b.txt site/run.sh site/sub/ site/sub/c.html site/sub/z.data "
[[ $listing == "$want" ]] && pass "entries in name order" || fail "entries: $listing, want $want"
dates=$(TZ=UTC unzip -Z -T "$work/one.zip" | awk '$1 ~ /^[-d]/ { print $7 }' | sort -u | tr '\n' ' ')
[[ $dates == "20231114.221320 " ]] && pass "every entry dated SOURCE_DATE_EPOCH" ||
    fail "entry dates: $dates"
modes=$(unzip -Z "$work/two.zip" | awk '$1 ~ /^[-d]/ { print $1, $NF }' | tr '\n' ',')
want="drwxr-xr-x site/,-rw-r--r-- site/a.js,-rw-r--r-- site/b.txt,-rwxr-xr-x site/run.sh,"
want+="drwxr-xr-x site/sub/,-rw-r--r-- site/sub/c.html,-rw-r--r-- site/sub/z.data,"
[[ $modes == "$want" ]] && pass "plain permissions whatever the umask" || fail "modes: $modes"
(cd "$work" && mkdir unpacked && cd unpacked && unzip -q ../two.zip && diff -r site ../one/site) &&
    pass "unpacks to the tree" || fail "unpacked, it is not the tree"
finish
