// SPDX-License-Identifier: MIT
// The video picture: the intro's 320 x 240 screen, every pixel a scale x scale
// block, centred on black, as 32-bit pixels (B, G, R, 0 in memory).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct Canvas {
    int width = 0;
    int height = 0;
    int scale = 1;
    int left = 0; // where the screen's top-left pixel lands
    int top = 0;
    std::vector<std::uint32_t> pixels; // width x height, rows packed
};

// A black canvas; the screen fits scale times over, centred.
void make_canvas(Canvas& c, int width, int height, int scale);
// Paints a 320 x 240 5-6-5 screen into the canvas; the border stays as it is.
void paint_screen(Canvas& c, const SDL_Surface* screen);
