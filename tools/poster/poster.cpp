// SPDX-License-Identifier: MIT
// The page's poster: the intro's title frame as the canvas shows it, 320 x
// 240, so the page can show it before the intro starts and the picture does
// not change when the first frames take its place.
//   web_poster OUT.png   in a folder with res/, writes the frame as a PNG
// The frame is composed off-screen with the intro's own frame steps, without
// a window or sound, and written through the picture tools' PNG writer, which
// widens 5-6-5 to 8 bits a channel as the browser back end widens what it
// puts on the canvas.
#include "draw/pixel.h"
#include "geometry.h"
#include "intro.h"
#include "png565.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The first slide at full strength, with the scroller under way: the frame
// the video's poster shows too.
constexpr int poster_frame = 528;

// The frame's pixels, row after row without the surface's padding.
std::vector<std::uint16_t> frame_pixels(const SDL_Surface* frame)
{
    std::vector<std::uint16_t> pixels(std::size_t(window_width) * window_height);
    const auto* base = static_cast<const std::uint8_t*>(frame->pixels);
    for (int y = 0; y < window_height; ++y)
        std::memcpy(&pixels[std::size_t(y) * window_width], base + y * frame->pitch,
                    std::size_t(window_width) * 2);
    return pixels;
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
        ok = pic::write_png565(argv[1], window_width, window_height, frame_pixels(frame));
        if (!ok)
            std::fprintf(stderr, "web_poster: cannot write %s\n", argv[1]);
    }
    SDL_FreeSurface(frame);
    shut_down(s);
    return ok ? 0 : 1;
}
