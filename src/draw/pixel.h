// SPDX-License-Identifier: MIT
// The pixel layer: the window's surface, its captured 16-bit layout, colour
// packing and the single-pixel stores the scroller draws with, clipped and not.
#pragma once

#include "geometry.h"

#include <SDL.h>
#include <cstdint>

// Five values copied from the screen's pixel format once, at start-up. Blue is
// always placed at bit 0, which is where 5-6-5 and 5-5-5 keep it.
struct PixelPacking {
    std::uint8_t red_loss;
    std::uint8_t red_shift;
    std::uint8_t green_loss;
    std::uint8_t green_shift;
    std::uint8_t blue_loss;
};

// The window's frame and its layout are process-wide, so pack_rgb and the
// plain put_pixel(x, y, colour) need nothing passed in; the scroller takes the
// rows once a frame (screen_rows) and stores through them.
extern SDL_Surface* screen;
extern PixelPacking pixel_packing;

void capture_pixel_format(SDL_Surface* surface);
// Points the pixel layer at a 16-bit surface and captures its layout:
// open_window does this with the window, tests with a surface of their own.
void attach_screen(SDL_Surface* surface);

inline int pack_rgb(unsigned r, unsigned g, unsigned b)
{
    return int(((r & 0xff) >> pixel_packing.red_loss) << pixel_packing.red_shift
               | ((g & 0xff) >> pixel_packing.green_loss) << pixel_packing.green_shift
               | ((b & 0xff) >> pixel_packing.blue_loss));
}

// Where the frame's rows start and how many bytes apart they lie: 640 on every
// SDL we know of, but not promised. A drawing loop takes these once: to the
// compiler any 16-bit store into the frame might change screen->pitch, so
// going through screen it re-reads both before every pixel.
struct PixelRows {
    std::uint8_t* pixels;
    int pitch;
};

inline PixelRows screen_rows()
{
    return {static_cast<std::uint8_t*>(screen->pixels), screen->pitch};
}

// Stores the low 16 bits of colour at (x, y), which must lie in the window.
inline void store_pixel(PixelRows rows, int x, int y, int colour)
{
    reinterpret_cast<std::uint16_t*>(rows.pixels + y * rows.pitch)[x] = std::uint16_t(colour);
}

inline bool in_window(int x, int y)
{
    return unsigned(x) < unsigned(window_width) && unsigned(y) < unsigned(window_height);
}

// Stores the low 16 bits of colour at (x, y); anything outside the window is
// dropped.
inline void put_pixel(PixelRows rows, int x, int y, int colour)
{
    if (in_window(x, y))
        store_pixel(rows, x, y, colour);
}

// The plain form of the same store, on the screen's own rows: kept as the
// pixel layer's interface for drawing that is not in a hot loop.
inline void put_pixel(int x, int y, int colour)
{
    put_pixel(screen_rows(), x, y, colour);
}
