// SPDX-License-Identifier: MIT
// The video picture: the intro's 320 x 240 screen, every pixel a scale x scale
// block, centred on black, as 32-bit pixels (B, G, R, 0 in memory), at one of
// the sizes the renderer offers.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

struct VideoSize {
    const char* name; // as --size takes it
    int width, height, scale;
};

// Each an even whole factor where it can be, so that every 2 x 2 chroma block
// of 4:2:0 lies inside one intro pixel and the colours come through exact.
constexpr std::array<VideoSize, 3> video_sizes = {{
    {"1920x1080", 1920, 1080, 4}, // 1280 x 960 centred on black
    {"3840x2160", 3840, 2160, 8}, // 2560 x 1920, the master for upload sites
    {"960x720", 960, 720, 3},     // fills the frame
}};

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
