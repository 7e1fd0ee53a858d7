// SPDX-License-Identifier: MIT
// The two formats the intro draws pictures from. SDL 1.2 and sdl12-compat load
// the same BMP into different surfaces (a plain 32-bit file gains an alpha
// channel, an 8-bit one cannot be faded to 255 on one of them), so every
// picture is brought to a format of the intro's choosing, and both draw it
// alike.
#pragma once

#include <SDL.h>

// A picture as a background: the screen's own format. The picture itself
// when it already is; otherwise a new surface (the caller frees the old one),
// or null when no surface can be had.
SDL_Surface* as_background(SDL_Surface* picture, const SDL_PixelFormat* screen_format);
// A picture as a slide: 24-bit RGB without alpha, so that the fade keeps its
// 8-bit per-surface alpha (SDL fades a 16-bit source with 5-bit alpha). The
// picture itself when it already is one, as the project's own slides are.
SDL_Surface* as_slide(SDL_Surface* picture);
