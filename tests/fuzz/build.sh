#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the two fuzz targets with clang and libFuzzer into OUT: OUT/module_fuzz
# and OUT/picture_fuzz, the program's checks compiled in with the same
# sanitizers and coverage as the libraries scripts/fuzz-deps.sh built. Given
# files instead of folders, each binary runs them once each and fuzzes nothing:
# the suite's replay (replay_test.sh) runs them so.
#   tests/fuzz/build.sh OUT [--cached]
# --cached takes the libraries only if they are built (status 3 if not).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../../src
out=$1
shift
prefix=$("$here/../../scripts/fuzz-deps.sh" "$@")
mkdir -p "$out/include"
# SDL_mixer's header alone, for the intro's mix settings: its own includes of
# SDL's headers must find the sanitized SDL's, which a folder beside the
# system's header would shadow.
mixer_header=$(pkg-config --variable=includedir SDL_mixer 2>/dev/null || echo /usr/include)/SDL/SDL_mixer.h
[[ -f $mixer_header ]] || mixer_header=/usr/include/SDL/SDL_mixer.h
ln -sf "$mixer_header" "$out/include/SDL_mixer.h"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fno-exceptions -Wall -Wextra
  -fsanitize=fuzzer,address,undefined -I"$src" -I"$out/include" -I"$prefix/include/SDL"
  -I"$prefix/include" -D_GNU_SOURCE=1 -D_REENTRANT)
read -ra sdl_libs <<<"$("$prefix/bin/sdl-config" --static-libs)"
# build TARGET SOURCES...: one binary, rebuilt when any of its sources or the
# libraries are newer.
build() {
  local target=$1 file
  shift
  local sources=("$here/$target.cpp" "$@")
  if [[ -x $out/$target ]]; then
    local stale=0
    for file in "${sources[@]}" "$here"/*.h "$src"/load/*.h "$src"/*.h "$prefix/.complete" "$here/build.sh"; do
      [[ $file -nt $out/$target ]] && stale=1
    done
    (( stale )) || return 0
  fi
  clang++ "${flags[@]}" "${sources[@]}" "$prefix/lib/libmikmod.a" "${sdl_libs[@]}" -lm \
    -o "$out/$target.new"
  mv "$out/$target.new" "$out/$target"
}
# The whole of load/, the checks and what they share, in both.
load=("$src"/load/*.cpp)
build module_fuzz "${load[@]}" &
module=$!
build picture_fuzz "${load[@]}"
wait $module
