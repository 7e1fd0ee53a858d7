// SPDX-License-Identifier: MIT
// The big screen: how the launchers and the screen shim (screen_shim.cpp)
// agree to show the intro's 320 x 240 picture larger (by whole factors,
// nearest-neighbour, so every intro pixel stays a sharp square), and the pure
// steps the shim takes:
//   screen_request   what TAVOLIN2_SCREEN asks for: nothing, a window N
//                    times larger, or fullscreen
//   fullscreen_scale the largest whole factor that fits the desktop
//   blow_up          one rectangle of the picture copied N x N times larger,
//                    as it is or each pixel looked up once in a table of the
//                    screen's (a 16-bit picture on a 32-bit screen)
//   changed_bands    the rows' rectangles that differ from the last picture
//                    shown, so only those are copied and sent on
//   shortened_delay  the intro's wait less the time the shim took since
//                    the last one, so its frames a second stay the plain
//                    window's
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The one variable the launchers set and the shim reads.
constexpr const char* screen_variable = "TAVOLIN2_SCREEN";
constexpr const char* screen_fullscreen = "fullscreen";
// On Windows, the event the launcher makes for the intro it starts, named
// with this and the intro's process id, which the shim sets as the intro
// exits by itself. Wine reports status 0 for a process whose Linux side ends
// without exiting (Xlib ends it when the X server goes, or a signal): an
// intro that ends with 0 and left the event unset did not end on its own.
constexpr const char* ended_event_prefix = "Local\\tavolin2-intro-ended-";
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

// Clips the rectangle (x, y, w, h) of `from` to `from`, and then to the whole
// source pixels that land inside `to` at `scale`, top left at (left, top);
// false when nothing is left.
inline bool clip_blow_up(const PixelArea& from, int& x, int& y, int& w, int& h, const PixelArea& to,
                         int scale, int left, int top)
{
    if (x < 0)
        w += x, x = 0;
    if (y < 0)
        h += y, y = 0;
    if (x + w > from.w)
        w = from.w - x;
    if (y + h > from.h)
        h = from.h - y;
    while (w > 0 && left + (x + w) * scale > to.w)
        --w;
    while (h > 0 && top + (y + h) * scale > to.h)
        --h;
    while (w > 0 && left + x * scale < 0)
        ++x, --w;
    while (h > 0 && top + y * scale < 0)
        ++y, --h;
    return w > 0 && h > 0 && scale >= 1;
}

// Copies the rectangle (x, y, w, h) of `from` into `to` `scale` times larger,
// its top left corner landing at (left + x * scale, top + y * scale). With no
// table both have `bytes` bytes a pixel; with one, `from` has 16-bit pixels,
// `to` 32-bit ones, and each pixel is table[pixel], looked up once. The
// rectangle is clipped to `from`, and what would fall outside `to` is left out.
inline void blow_up(const PixelArea& from, int x, int y, int w, int h, const PixelArea& to,
                    int scale, int left, int top, int bytes, const std::uint32_t* table = nullptr)
{
    if (!clip_blow_up(from, x, y, w, h, to, scale, left, top))
        return;
    const int out_bytes = table != nullptr ? 4 : bytes;
    const int row_bytes = w * scale * out_bytes;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* in =
            from.pixels + (y + row) * from.pitch + x * (table != nullptr ? 2 : bytes);
        std::uint8_t* first =
            to.pixels + (top + (y + row) * scale) * to.pitch + (left + x * scale) * out_bytes;
        std::uint8_t* out = first;
        if (table != nullptr) {
            for (int col = 0; col < w; ++col, in += 2) {
                std::uint16_t pixel;
                std::memcpy(&pixel, in, 2);
                const std::uint32_t shown = table[pixel];
                for (int copy = 0; copy < scale; ++copy, out += 4)
                    std::memcpy(out, &shown, 4);
            }
        } else {
            for (int col = 0; col < w; ++col, in += bytes)
                for (int copy = 0; copy < scale; ++copy, out += bytes)
                    std::memcpy(out, in, bytes);
        }
        // The other scale - 1 lines are the first one again.
        for (int again = 1; again < scale; ++again)
            std::memcpy(first + again * to.pitch, first, row_bytes);
    }
}

// A rectangle in picture pixels.
struct Band {
    int x, y, w, h;
};
// A frame's changes come in a few places (the scroller's band, the slide);
// past this many bands the last one takes in the rest of the picture.
constexpr int most_bands = 16;
using Bands = std::array<Band, most_bands>;

// The rectangles in which `now` differs from `before` (both the same size,
// `bytes` bytes a pixel): each run of changed rows is one band as wide as the
// changes in its rows. Returns how many there are; 0 when nothing changed.
inline int changed_bands(const PixelArea& before, const PixelArea& now, int bytes, Bands& bands)
{
    int count = 0;
    const int row_bytes = now.w * bytes;
    for (int y = 0; y < now.h; ++y) {
        const std::uint8_t* a = before.pixels + y * before.pitch;
        const std::uint8_t* b = now.pixels + y * now.pitch;
        if (std::memcmp(a, b, row_bytes) == 0)
            continue;
        int first = 0, last = row_bytes - 1;
        while (a[first] == b[first])
            ++first;
        while (a[last] == b[last])
            --last;
        const int x0 = first / bytes, x1 = last / bytes + 1;
        Band* band = count > 0 ? &bands[count - 1] : nullptr;
        if (band != nullptr && (band->y + band->h == y || count == most_bands)) {
            const int right = band->x + band->w > x1 ? band->x + band->w : x1;
            band->x = band->x < x0 ? band->x : x0;
            band->w = right - band->x;
            band->h = y + 1 - band->y;
        } else {
            bands[count++] = {x0, y, x1 - x0, 1};
        }
    }
    return count;
}

// What is left of the intro's wait of `ms` milliseconds once the `owed_us`
// microseconds the shim has taken since the last wait are taken off, in whole
// milliseconds; `owed_us` keeps the rounding for the next wait. A shim slower
// than the whole wait is never made up in later frames.
constexpr std::uint32_t shortened_delay(std::uint32_t ms, long long& owed_us)
{
    const long long wanted = static_cast<long long>(ms) * 1000 - owed_us;
    if (wanted <= 0) {
        owed_us = 0;
        return 0;
    }
    const long long wait_ms = (wanted + 500) / 1000;
    owed_us = wait_ms * 1000 - wanted;
    return static_cast<std::uint32_t>(wait_ms);
}
