// SPDX-License-Identifier: MIT
// The launcher's rule for the window's size on sdl12-compat: the largest whole
// factor that keeps the intro's window_height lines (geometry.h) within 80 %
// of the screen's height, never below 1. A whole factor with nearest-neighbour scaling keeps every
// intro pixel a sharp square.
#pragma once

#include "../../src/geometry.h"

constexpr int window_scale(int screen_lines)
{
    const int scale = screen_lines * 4 / (5 * window_height);
    return scale < 1 ? 1 : scale;
}
