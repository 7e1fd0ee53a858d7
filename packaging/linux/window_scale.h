// SPDX-License-Identifier: MIT
// The launchers' rule for the window's size: the largest whole factor that
// keeps the intro's 240 lines within 80 % of the screen's height and its 320
// columns on the screen, never below 1. A whole factor with nearest-neighbour
// scaling keeps every intro pixel a sharp square.
#pragma once

constexpr int intro_columns = 320;
constexpr int intro_lines = 240;

// The height alone: within 80 % of the screen's lines.
constexpr int window_scale(int screen_lines)
{
    const int scale = screen_lines * 4 / (5 * intro_lines);
    return scale < 1 ? 1 : scale;
}

// And the width: a screen turned upright has fewer columns than lines.
constexpr int launcher_scale(int screen_w, int screen_h)
{
    const int by_height = window_scale(screen_h), by_width = screen_w / intro_columns;
    if (by_width < 1)
        return 1;
    return by_width < by_height ? by_width : by_height;
}
