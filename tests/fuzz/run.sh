#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make fuzz: fuzzes both targets side by side, each for SECONDS with JOBS
# libFuzzer workers, from the kept corpus, the seeds and the work of earlier
# runs (BUILD/fuzz/work/TARGET/corpus); then merges what they found into the
# kept corpus (tests/fuzz/corpus/TARGET, -merge=1: the fewest files that keep
# every feature), minimizes each new crash and keeps it in
# tests/fuzz/findings/TARGET, and prints per target its executions a second,
# coverage and findings. Fails when a target found anything.
#   tests/fuzz/run.sh BUILD SECONDS JOBS [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
shift 3
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(module picture)
out=$build/fuzz
"$here/build.sh" "$out"
rm -rf "$out/seeds"
"$build/tests/fuzz/fuzz_seeds" "$out/seeds" "$build/tests/support/standin.xm"
source "$here/options.sh"

# The longest input each target is given, and so the largest file of the kept
# corpus: room for a few patterns and samples, and for a background of the
# window's size in run-length pixels. Short inputs run faster and keep the
# corpus small.
declare -A max_len=([module]=8192 [picture]=4096)

# fuzz TARGET: one target's run, its log in its work folder.
fuzz() {
  local target=$1 work=$out/work/$1
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/*
  local seeds=("$here/corpus/$target" "$out/seeds/$target")
  [[ $target == module ]] && seeds+=("$build/res")
  (cd "$work" && "$out/${target}_fuzz" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -timeout="$fuzz_timeout" -rss_limit_mb="$fuzz_rss_mb" -dict="$here/$target.dict" \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/corpus" "${seeds[@]}" >"$work/fuzz.log" 2>&1) || true
}

# signature BINARY FILE: what the file's report names - its kind and the
# place of the fault - so that a class found many times is kept once.
signature() {
  "$1" -runs=1 -timeout="$fuzz_timeout" -rss_limit_mb="$fuzz_rss_mb" "$2" 2>&1 |
    sed -n 's/^SUMMARY: [A-Za-z]*: //p; s/^==[0-9]*== ERROR: libFuzzer: \([a-z-]*\).*/\1/p' |
    sed 's/[0-9][0-9]* byte(s) leaked in [0-9]* allocation(s)/leak/; s/ [^ ]*\/\([^/ ]*:[0-9]*\)/ \1/' | head -1
}

# keep TARGET: merges the work into the kept corpus and minimizes one crash of
# each class into the findings folder; prints the run's figures. The kept
# corpus is the fewest inputs that reach every edge the work reached (not
# every hit count of each, which takes three to four times the files): a few
# hundred KB in the repository, where the work keeps all it found.
keep() {
  local target=$1 work=$out/work/$1 kept=$here/corpus/$target found=$here/findings/$target
  local merged=$work/merged binary=$out/${1}_fuzz file name sig status=0
  rm -rf "$merged" && mkdir -p "$merged" "$kept" "$found"
  "$binary" -merge=1 -use_counters=0 -max_len="${max_len[$target]}" -timeout="$fuzz_timeout" \
    -rss_limit_mb="$fuzz_rss_mb" "$merged" "$kept" "$work/corpus" >"$work/merge.log" 2>&1 ||
    { tail -20 "$work/merge.log"; echo "fuzz $target: the merge failed ($work/merge.log)"; return 1; }
  rm -f "$kept"/*
  cp "$merged"/* "$kept"/
  local last runs cov ft exec
  last=$(grep -E '^#[0-9]+: cov:' "$work/fuzz.log" | tail -1 || true)
  runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  exec=$(sed -n 's/.* exec\/s:* \([0-9]*\).*/\1/p' <<<"$last")
  echo "fuzz $target: $seconds s x $jobs jobs, $runs runs, $exec exec/s, cov $cov edges," \
    "ft $ft features; kept corpus $(ls "$kept" | wc -l) files, $(du -sk --apparent-size "$kept" | cut -f1) KB"
  declare -A seen=()
  shopt -s nullglob
  for file in "$work"/artifacts/*; do
    name=$(basename "$file")
    sig=$(signature "$binary" "$file")
    [[ -z $sig ]] && sig=${name%%-*}
    [[ -n ${seen[$sig]:-} ]] && continue
    seen[$sig]=1
    case $name in
      crash-*|leak-*)
        "$binary" -minimize_crash=1 -max_total_time=60 -timeout="$fuzz_timeout" \
          -rss_limit_mb="$fuzz_rss_mb" -exact_artifact_path="$found/$name" "$file" \
          >"$work/minimize-$name.log" 2>&1 || true
        [[ -s $found/$name ]] || cp "$file" "$found/$name" ;;
      *) cp "$file" "$found/$name" ;;
    esac
    echo "fuzz $target: found $sig: $found/$name"
    status=1
  done
  shopt -u nullglob
  [[ $status -eq 0 ]] && echo "fuzz $target: no findings"
  return $status
}

pids=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  pids+=($!)
done
wait "${pids[@]}"
status=0
for target in "${targets[@]}"; do
  keep "$target" || status=1
done
exit $status
