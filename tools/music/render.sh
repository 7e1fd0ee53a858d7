#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the soundtrack to WAV in three players, for listening and for
# comparing them: zozom-sdlmixer.wav (SDL_mixer's MikMod, what the intro
# plays, 22,050 Hz, exactly one turn of the intro's loop), zozom-openmpt.wav
# and zozom-xmp.wav (44,100 Hz).
#   tools/music/render.sh [BUILD_DIR]     (default: build; run after the build)
set -euo pipefail
build=${1:-build}
module=$build/res/zozom.xm
[[ -f $module ]] || { echo "no $module: build first (make build)" >&2; exit 1; }
out=$build/music
mkdir -p "$out"
cp "$module" "$out/zozom.xm"
"$build/tools/music/mixrender" "$out/zozom.xm" "$out/zozom-sdlmixer.wav" 2>/dev/null
openmpt123 --quiet --force --render --output-type wav --samplerate 44100 --no-float \
  --dither 0 "$out/zozom.xm" >/dev/null
mv "$out/zozom.xm.wav" "$out/zozom-openmpt.wav"
xmp -q -o "$out/zozom-xmp.wav" "$out/zozom.xm" >/dev/null 2>&1
openmpt123 --info --subsong 0 "$out/zozom.xm" 2>&1 | grep Duration
for wav in "$out"/zozom-*.wav; do
  echo "$wav: peak $(sox "$wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')"
done
