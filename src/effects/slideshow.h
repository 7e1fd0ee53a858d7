// SPDX-License-Identifier: MIT
// The slide show: slide_count pictures at (slide_x, slide_y), each fading in
// from alpha 1 to 255 and back out to 0 before the next begins.
#pragma once

#include "geometry.h"

#include <SDL.h>
#include <array>

using SlideImages = std::array<SDL_Surface*, slide_count>;

// The initialisers are the start values: slide 0 fading in at alpha 1.
struct SlideShow {
    int fade_alpha = 1;
    int fade_step = 1;
    int fade_turns = 0;
};

void reset_slideshow(SlideShow& show);
// Blends the current slide onto the screen at where, then moves the fade on.
// The blit's result: negative when the slide could not be drawn.
int slideshow_step(SlideShow& show, const SlideImages& slides, SDL_Rect& where);
