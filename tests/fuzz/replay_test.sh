#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The suite's replay of one fuzz target: the kept corpus, every finding and
# the seeds (for the module, the intro's own song too) each run once through
# the target, under the sanitizers, no fuzzing. Any report fails it.
# Skips (77) when make test's set-up has not built the libraries.
#   tests/fuzz/replay_test.sh TARGET BUILD FUZZ_SEEDS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1 build=$2 seeds_tool=$3
out=$build/fuzz why=$build/fuzz-$target.why
# The two replays build both binaries in one folder: one at a time.
flock "$build/fuzz.lock" "$here/build.sh" "$out" --cached 2>"$why"
status=$?
if ((status != 0)); then
  cat "$why"
  [[ $status -eq 3 ]] && { echo "skipped: no fuzzing libraries in the cache"; exit 77; }
  exit 1
fi
seeds=$(mktemp -d "$build/fuzz/replay-$target.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
"$seeds_tool" "$seeds" "$build/tests/support/standin.xm" || exit 1
source "$here/options.sh"
shopt -s nullglob
files=("$here/corpus/$target"/* "$here/findings/$target"/* "$seeds/$target"/*)
[[ $target == module ]] && files+=("$build/res/zozom.xm")
echo "replaying ${#files[@]} files through ${target}_fuzz"
"$out/${target}_fuzz" -timeout=0 -rss_limit_mb="$fuzz_rss_mb" "${files[@]}" >"$seeds/log" 2>&1
status=$?
grep -E 'ERROR|runtime error|SUMMARY|^Running: ' "$seeds/log" | grep -B1 -E 'ERROR|runtime error|SUMMARY' | head -40
tail -3 "$seeds/log"
exit $status
