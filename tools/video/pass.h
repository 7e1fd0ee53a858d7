// SPDX-License-Identifier: MIT
// How long one whole pass of the message lasts on screen.
#pragma once

#include "data/scroll_text.h"

// A character is stamped every third frame and is gone from the strip 65
// frames after its stamp: its last slice leaves slice 0 then. The message's
// last character is the one before the terminator.
constexpr int frames_to_leave_strip = 65;
constexpr int last_stamp_frame = 3 * int(scroll_text_length - 1);
constexpr int first_empty_frame = last_stamp_frame + frames_to_leave_strip;

// The video runs on to the next whole second, so it ends on empty strip.
constexpr int pass_frames = (first_empty_frame + 1 + 24) / 25 * 25;
