// SPDX-License-Identifier: MIT
// The launchers' rule for the window's size: the largest whole factor that
// keeps the intro's window_height lines (geometry.h) within 80 % of the
// screen's height and its window_width columns on the screen, never below 1.
// A whole factor with nearest-neighbour scaling keeps every intro pixel a
// sharp square.
#pragma once

#include "../../src/geometry.h"

// The height alone: within 80 % of the screen's lines.
constexpr int window_scale(int screen_lines)
{
    const int scale = screen_lines * 4 / (5 * window_height);
    return scale < 1 ? 1 : scale;
}

// And the width: a screen turned upright has fewer columns than lines.
constexpr int launcher_scale(int screen_w, int screen_h)
{
    const int by_height = window_scale(screen_h), by_width = screen_w / window_width;
    if (by_width < 1)
        return 1;
    return by_width < by_height ? by_width : by_height;
}
