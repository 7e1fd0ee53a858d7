// SPDX-License-Identifier: MIT
// The page's poster: the intro's title frame as the canvas shows it, 320 x
// 240, so the page can show it before the intro starts and the picture does
// not change when the first frames take its place.
//   web_poster OUT.png   in a folder with res/, writes the frame as a PNG
// The frame is composed off-screen with the intro's own frame steps, without
// a window or sound, and widened from 5-6-5 to 8 bits a channel by repeating
// each channel's top bits, as the browser back end widens what it puts on
// the canvas.
#include "draw/pixel.h"
#include "geometry.h"
#include "intro.h"

#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The first slide at full strength, with the scroller under way: the frame
// the video's poster shows too.
constexpr int poster_frame = 528;

std::vector<std::uint8_t> widened_rgb(const SDL_Surface* frame)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(window_width) * window_height * 3);
    const auto* base = static_cast<const std::uint8_t*>(frame->pixels);
    for (int y = 0; y < window_height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(base + y * frame->pitch);
        for (int x = 0; x < window_width; ++x) {
            const unsigned r = row[x] >> 11, g = (row[x] >> 5) & 63, b = row[x] & 31;
            rgb.push_back(std::uint8_t(r << 3 | r >> 2));
            rgb.push_back(std::uint8_t(g << 2 | g >> 4));
            rgb.push_back(std::uint8_t(b << 3 | b >> 2));
        }
    }
    return rgb;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_poster OUT.png (in a folder with res/)\n");
        return 2;
    }
    IntroState s;
    reset_effects(s);
    if (!load_pictures(s))
        return 1;
    SDL_Surface* frame = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height,
                                              window_bits, 0xf800, 0x07e0, 0x001f, 0);
    if (frame == nullptr) {
        std::fprintf(stderr, "web_poster: no surface: %s\n", SDL_GetError());
        shut_down(s);
        return 1;
    }
    attach_screen(frame);
    bool ok = prepare_pictures(s);
    for (int k = 0; ok && k <= poster_frame; ++k)
        compose_frame(s);
    if (ok) {
        const std::vector<std::uint8_t> rgb = widened_rgb(frame);
        ok = stbi_write_png(argv[1], window_width, window_height, 3, rgb.data(),
                            window_width * 3) != 0;
        if (!ok)
            std::fprintf(stderr, "web_poster: cannot write %s\n", argv[1]);
    }
    SDL_FreeSurface(frame);
    shut_down(s);
    return ok ? 0 : 1;
}
