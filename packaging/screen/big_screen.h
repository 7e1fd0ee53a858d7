// SPDX-License-Identifier: MIT
// The big screen: how the launchers and the screen shim (screen_shim.cpp)
// agree to show the intro's 320 x 240 picture larger (by whole factors,
// nearest-neighbour, so every intro pixel stays a sharp square), and the pure
// steps the shim takes:
//   screen_request   what TAVOLIN2_SCREEN asks for: nothing, a window N
//                    times larger, or fullscreen
//   fullscreen_scale the largest whole factor that fits the desktop
//   blow_up          one rectangle of the picture copied N x N times larger
#pragma once

#include <cstdint>
#include <cstring>

// The one variable the launchers set and the shim reads.
constexpr const char* screen_variable = "TAVOLIN2_SCREEN";
constexpr const char* screen_fullscreen = "fullscreen";
// Far past any screen: a larger factor is taken for a typing error.
constexpr int largest_scale = 64;

struct ScreenRequest {
    bool fullscreen = false;
    int scale = 1; // the window's factor; 1 is the picture's own size
};

constexpr bool same_text(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {}
    return *a == *b;
}

// Unset, empty or not understood, the shim stays out of the way.
constexpr ScreenRequest screen_request(const char* value)
{
    ScreenRequest r;
    if (value == nullptr)
        return r;
    if (same_text(value, screen_fullscreen)) {
        r.fullscreen = true;
        return r;
    }
    int scale = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || scale > largest_scale)
            return r;
        scale = scale * 10 + (*c - '0');
    }
    if (scale >= 1 && scale <= largest_scale)
        r.scale = scale;
    return r;
}

// The largest whole factor at which a width x height picture fits inside the
// desktop, never below 1: 4 on 1920 x 1080, 9 on 3840 x 2160.
constexpr int fullscreen_scale(int desktop_w, int desktop_h, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1;
    const int across = desktop_w / width, down = desktop_h / height;
    const int scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

// A rectangle of pixels: its first byte, the bytes from one row to the next,
// its size in pixels.
struct PixelArea {
    std::uint8_t* pixels;
    int pitch;
    int w, h;
};

// Copies the rectangle (x, y, w, h) of `from` into `to` `scale` times larger,
// its top left corner landing at (left + x * scale, top + y * scale); both
// have `bytes` bytes a pixel. The rectangle is clipped to `from`, and what
// would fall outside `to` is left out.
inline void blow_up(const PixelArea& from, int x, int y, int w, int h, const PixelArea& to,
                    int scale, int left, int top, int bytes)
{
    if (x < 0)
        w += x, x = 0;
    if (y < 0)
        h += y, y = 0;
    if (x + w > from.w)
        w = from.w - x;
    if (y + h > from.h)
        h = from.h - y;
    // Clipped to what lands inside `to`, in whole source pixels.
    while (w > 0 && left + (x + w) * scale > to.w)
        --w;
    while (h > 0 && top + (y + h) * scale > to.h)
        --h;
    while (w > 0 && left + x * scale < 0)
        ++x, --w;
    while (h > 0 && top + y * scale < 0)
        ++y, --h;
    if (w <= 0 || h <= 0 || scale < 1)
        return;
    const int row_bytes = w * scale * bytes;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* in = from.pixels + (y + row) * from.pitch + x * bytes;
        std::uint8_t* first =
            to.pixels + (top + (y + row) * scale) * to.pitch + (left + x * scale) * bytes;
        std::uint8_t* out = first;
        for (int col = 0; col < w; ++col, in += bytes)
            for (int copy = 0; copy < scale; ++copy, out += bytes)
                std::memcpy(out, in, bytes);
        // The other scale - 1 lines are the first one again.
        for (int again = 1; again < scale; ++again)
            std::memcpy(first + again * to.pitch, first, row_bytes);
    }
}
