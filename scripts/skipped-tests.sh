#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints every skipped test of a ctest JUnit report (ctest --output-junit) with
# the reason it gave, which ctest's own summary leaves out. The reason is the
# line after GoogleTest's "file:line: Skipped", else a line "SKIPPED: why",
# else the test's last line of output.
#   scripts/skipped-tests.sh build/Testing/junit.xml
set -euo pipefail
report=$1
[[ -f $report ]] || exit 0
awk '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
}
function report() {
    if (!skipped)
        return
    why = gtest != "" ? gtest : said != "" ? said : last
    if (count++ == 0)
        print "Skipped tests and why:"
    printf "  %s: %s\n", name, why == "" ? "(no reason given)" : why
}
/<testcase / {
    report()
    match($0, /name="[^"]*"/)
    name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
    sub(/ +# GetParam\(\) = .*/, "", name)
    skipped = 0; gtest = said = last = ""; after_skip = 0; in_out = 0
}
/<skipped / { skipped = 1 }
{
    line = $0
    if (sub(/.*<system-out>/, "", line))
        in_out = 1
    if (!in_out)
        next
    if (sub(/<\/system-out>.*/, "", line))
        in_out = 0
    line = unescape(line)
    if (after_skip && gtest == "" && line != "")
        gtest = line
    after_skip = line ~ /: Skipped$/
    if (said == "" && line ~ /^SKIPPED: /)
        said = substr(line, 10)
    if (line != "")
        last = line
}
END { report() }
' "$report"
