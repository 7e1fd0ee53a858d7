#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What showing the window costs on classic SDL 1.2 and on sdl12-compat, at
# 1 x and scaled, and under the SDL2 settings that may make it cheaper: each
# configuration runs the intro for SECONDS in a 1920 x 1080 x 24 Xvfb, music
# playing on the dummy audio driver, and reports the CPU the intro and the X
# server took (utime + stime from /proc), in % of one core.
#   bench/compat_cost.sh [BUILD_DIR]        SECONDS (20) per configuration
# With PERF=1, the 3 x configurations are also recorded with perf and the top
# of `perf report --sort dso` is printed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SECONDS_CPU:-20}
compat=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/sdl12-compat
[[ -e $compat/libSDL-1.2.so.0 ]] || compat=$("$(dirname "$0")/../scripts/sdl12-compat.sh")
[[ -f $build/res/back.dat ]] || { echo "compat_cost.sh: no $build/res; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}"/tavolin-compat.XXXXXX)
source "$(dirname "$0")/../tests/support/xvfb.sh"
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1920x1080x24 || exit 1
display=$DISPLAY

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
percent() { awk -v a="$1" -v b="$2" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
              'BEGIN { printf "%5.1f", (b - a) / hz / s * 100 }'; }

# run LABEL LIBDIR VARIABLE=VALUE...: one configuration.
run() {
  local label=$1 libdir=$2
  shift 2
  (cd "$build" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy \
     ${libdir:+LD_LIBRARY_PATH="$libdir"} "$@" ./tavolin2 >/dev/null 2>"$work/err") &
  local intro=$!
  sleep 3
  local size
  size=$(DISPLAY=$display xdotool search --name '^Tavolin 2$' getwindowgeometry --shell \
           2>/dev/null |
         awk -F= '/WIDTH/ { w = $2 } /HEIGHT/ { h = $2 } END { print w "x" h }' || true)
  local i0 x0 i1 x1
  i0=$(ticks "$intro") x0=$(ticks "$xvfb_pid")
  if [[ ${PERF:-0} == 1 && $label == *"3 x"* ]]; then
    perf record -q -o "$work/perf.data" -p "$intro" -- sleep "$seconds" 2>/dev/null
  else
    sleep "$seconds"
  fi
  i1=$(ticks "$intro") x1=$(ticks "$xvfb_pid")
  kill -TERM "$intro"
  wait "$intro" || true
  printf '%-58s %-8s intro %s %%  Xvfb %s %%\n' "$label" "$size" "$(percent "$i0" "$i1")" \
    "$(percent "$x0" "$x1")"
  if [[ -s $work/perf.data ]]; then
    perf report -q -i "$work/perf.data" --no-children --sort dso 2>/dev/null |
      grep -v '^$' | head -12 | sed 's/^/    /' || true
    rm -f "$work/perf.data"
  fi
}

scaled=(SDL12COMPAT_SCALE_METHOD=nearest)
cheap=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
run "classic SDL 1.2" ""
run "sdl12-compat 1 x" "$compat" SDL12COMPAT_WINDOW_SCALING=1
run "sdl12-compat 1 x, software, FRAMEBUFFER_ACCELERATION=0" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=1 "${cheap[@]}"
run "sdl12-compat 3 x nearest (SDL2's choice of renderer)" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=3 "${scaled[@]}"
for renderer in software opengl opengles2; do
  run "sdl12-compat 3 x nearest, SDL_RENDER_DRIVER=$renderer" "$compat" \
    SDL12COMPAT_WINDOW_SCALING=3 "${scaled[@]}" SDL_RENDER_DRIVER=$renderer
done
run "sdl12-compat 3 x nearest, opengl, SYNC_TO_VBLANK=0" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=3 "${scaled[@]}" SDL_RENDER_DRIVER=opengl SDL12COMPAT_SYNC_TO_VBLANK=0
run "sdl12-compat 3 x nearest, FRAMEBUFFER_ACCELERATION=0" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=3 "${scaled[@]}" SDL_FRAMEBUFFER_ACCELERATION=0
run "sdl12-compat 3 x nearest, software, FRAMEBUFFER_ACCELERATION=0" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=3 "${scaled[@]}" "${cheap[@]}"
run "sdl12-compat 3 x linear" "$compat" SDL12COMPAT_WINDOW_SCALING=3 SDL12COMPAT_SCALE_METHOD=linear
run "sdl12-compat 7 x nearest (SDL2's choice of renderer)" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=7 "${scaled[@]}"
run "sdl12-compat 7 x nearest, software, FRAMEBUFFER_ACCELERATION=0" "$compat" \
  SDL12COMPAT_WINDOW_SCALING=7 "${scaled[@]}" "${cheap[@]}"
