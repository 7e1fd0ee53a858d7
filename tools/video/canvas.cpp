// SPDX-License-Identifier: MIT
// Nearest-neighbour upscaling of the 16-bit screen into the video picture.
#include "canvas.h"

#include "geometry.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// 5-6-5 to 8 bits a channel, each level to the nearest of 256, so white stays
// 255 (as SDL2 expands them; classic SDL's plain shift would end at 248).
constexpr std::uint32_t widen(std::uint32_t level, std::uint32_t top)
{
    return (level * 255 + top / 2) / top;
}

constexpr std::array<std::uint32_t, 65536> make_xrgb_table()
{
    std::array<std::uint32_t, 65536> t = {};
    for (std::uint32_t v = 0; v < 65536; ++v)
        t[v] = widen(v >> 11, 31) << 16 | widen((v >> 5) & 63, 63) << 8 | widen(v & 31, 31);
    return t;
}

constexpr std::array<std::uint32_t, 65536> xrgb_of_565 = make_xrgb_table();

} // namespace

void make_canvas(Canvas& c, int width, int height, int scale)
{
    c.width = width;
    c.height = height;
    c.scale = scale;
    c.left = (width - window_width * scale) / 2;
    c.top = (height - window_height * scale) / 2;
    c.pixels.assign(std::size_t(width) * std::size_t(height), 0);
}

// One output row per screen row, then copied down the block.
void paint_screen(Canvas& c, const SDL_Surface* screen)
{
    const auto* base = static_cast<const std::uint8_t*>(screen->pixels);
    for (int y = 0; y < window_height; ++y) {
        const auto* src = reinterpret_cast<const std::uint16_t*>(base + y * screen->pitch);
        std::uint32_t* row = &c.pixels[std::size_t(c.top + y * c.scale) * c.width + c.left];
        std::uint32_t* to = row;
        for (int x = 0; x < window_width; ++x) {
            const std::uint32_t v = xrgb_of_565[src[x]];
            for (int i = 0; i < c.scale; ++i)
                *to++ = v;
        }
        for (int i = 1; i < c.scale; ++i)
            std::memcpy(row + std::size_t(i) * c.width, row,
                        std::size_t(window_width * c.scale) * sizeof(std::uint32_t));
    }
}
