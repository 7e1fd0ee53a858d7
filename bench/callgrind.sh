#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts per call, which other programs on the machine do not
# disturb: runs each benchmark of frame_bench under callgrind and prints the
# instructions (Ir) and simulated branch mispredictions (Bcm) of one call of
# the step it times, made from its timed loop (the set-up is kept apart).
#   bench/callgrind.sh [BUILD_DIR]      (default: build-bench, as make bench leaves it)
set -euo pipefail
build=${1:-build-bench}
bin=$build/bench/frame_bench
work=$(mktemp -d "${TMPDIR:-/tmp}"/frame_bench.callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT

# exact benchmark name | its function | the function it times
cases=(
  "BM_ComposeFrame/bits:24/slide_bits:24|BM_ComposeFrame|compose_frame"
  "BM_ComposeFrame/bits:16/slide_bits:24|BM_ComposeFrame|compose_frame"
  "BM_ComposeFrame/bits:16/slide_bits:16|BM_ComposeFrame|compose_frame"
  "BM_BackgroundBlit/bits:24|BM_BackgroundBlit|SDL_UpperBlit"
  "BM_BackgroundBlit/bits:16|BM_BackgroundBlit|SDL_UpperBlit"
  "BM_SlideshowStep/bits:24|BM_SlideshowStep|slideshow_step"
  "BM_SlideshowStep/bits:16|BM_SlideshowStep|slideshow_step"
  "BM_ScrollAndDraw|BM_ScrollAndDraw|scroll_and_draw"
  "BM_ScrollAndDrawSolid|BM_ScrollAndDrawSolid|scroll_and_draw"
)

run_case() {
  local name=$1 bench=$2 fn=$3 out=$4
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} valgrind -q --tool=callgrind --branch-sim=yes \
    --callgrind-out-file="$out.cg" "$bin" --benchmark_filter="^${name}\$" \
    --benchmark_min_time=0.01 >/dev/null 2>&1
  # In the caller tree, the lines just above "* fn" are its callers, each
  # with its inclusive Ir, Bc, Bcm and its call count.
  callgrind_annotate --tree=caller --inclusive=yes "$out.cg" 2>/dev/null | awk \
    -v fn="$fn" -v bench="$bench" -v name="$name" '
    / < / { lines[n++] = $0; next }
    /\* / {
      if (index($0, ":" fn " ") || index($0, ":" fn "(")) for (i = 0; i < n; i++)
        if (index(lines[i], "::" bench "(")) {
          l = lines[i]; gsub(/\([^)]*%\)/, "", l); gsub(/,/, "", l); split(l, f, " ")
          match(lines[i], /\([0-9]+x\)/); calls = substr(lines[i], RSTART + 1, RLENGTH - 3)
          printf "%-42s %-16s %12.0f %10.0f\n", name, fn, f[1] / calls, f[3] / calls
        }
      n = 0; next
    }
    { n = 0 }' >"$out.txt"
}

i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name bench fn <<<"$c"
  run_case "$name" "$bench" "$fn" "$work/$i" &
  i=$((i + 1))
  (( i % 4 == 0 )) && wait
done
wait
printf '%-42s %-16s %12s %10s\n' benchmark function Ir/call Bcm/call
for ((k = 0; k < i; k++)); do cat "$work/$k.txt"; done
