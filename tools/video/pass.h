// SPDX-License-Identifier: MIT
// How long one whole pass of the message lasts on screen.
#pragma once

#include "data/scroll_text.h"
#include "geometry.h"
#include "intro.h"

// A character is stamped every scroll_step frames and is gone from the strip
// when its last slice, moving scroll_step slices a frame, leaves slice 0 (65
// frames after its stamp). The message's last character is the one before the
// terminator.
static_assert(last_entry_slice % scroll_step == 0, "the last slice lands on slice 0");
constexpr int frames_to_leave_strip = last_entry_slice / scroll_step;
constexpr int last_stamp_frame = scroll_step * int(scroll_text_length - 1);
constexpr int first_empty_frame = last_stamp_frame + frames_to_leave_strip;

// The video runs on to the next whole second, so it ends on empty strip.
constexpr int pass_frames =
    (first_empty_frame + frames_per_second) / frames_per_second * frames_per_second;
