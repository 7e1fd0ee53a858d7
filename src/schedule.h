// SPDX-License-Identifier: MIT
// When things happen: the frame phase's start and step, the phase after which
// the slide show runs, and how long each slide lasts. The shell and the slide
// show run by them; the tests compute their frame numbers from them.
#pragma once

#include "geometry.h"

#include <cstdint>

// The phase the intro starts at, and what every frame adds before it draws.
constexpr std::int32_t start_phase = 251;
constexpr std::int32_t phase_step = 2;
// The slide show draws from the first frame whose phase is past this.
constexpr std::int32_t slides_after_phase = 800;

// Frame f (from 0) draws with phase start_phase + phase_step * (f + 1).
constexpr int first_slide_frame = (slides_after_phase - start_phase) / phase_step;
static_assert(start_phase + phase_step * (first_slide_frame + 1) > slides_after_phase
                  && start_phase + phase_step * first_slide_frame <= slides_after_phase,
              "first_slide_frame is the first frame past slides_after_phase");

// A slide fades in from alpha 1 to fade_peak and back out to 0, one step a
// frame, both ends shown for a frame: fade_peak in, fade_peak out.
constexpr int fade_peak = 255;
constexpr int frames_per_slide = 2 * fade_peak;
// One whole round of the slides.
constexpr int slide_cycle_frames = slide_count * frames_per_slide;
