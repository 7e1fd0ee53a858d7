// SPDX-License-Identifier: MIT
// The sound's last seconds in a video. The intro's music loops for as long as
// it runs, so a video nearly always stops in the middle of the song; rather
// than cut it dead on the last frame, its sound fades out over the last
// fade_frames frames. The pictures are not touched.
#pragma once

#include "intro.h"

#include <cstdint>

// Two and a half seconds, to the whole frame below.
constexpr int fade_frames = frames_per_second * 5 / 2;

// Fades `sound`, mix_channels samples interleaved in each sample frame, of
// frame `frame` (from 0, of `total` frames, `samples` sample frames each) by
// where it lies in the fade: frames before the fade stay as they are, the last
// sample frame is silent. A video shorter than the fade fades over its whole
// length.
void fade_sound_end(std::int16_t* sound, int samples, int frame, int total);
