// SPDX-License-Identifier: MIT
// The process-wide screen and its captured pixel layout.
#include "draw/pixel.h"

SDL_Surface* screen = nullptr;
PixelPacking pixel_packing = {3, 11, 2, 5, 3};

void capture_pixel_format(SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    pixel_packing = {f->Rloss, f->Rshift, f->Gloss, f->Gshift, f->Bloss};
}

void attach_screen(SDL_Surface* surface)
{
    screen = surface;
    capture_pixel_format(surface);
}
