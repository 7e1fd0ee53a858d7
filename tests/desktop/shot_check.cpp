// SPDX-License-Identifier: MIT
// Judges a screenshot of the intro's window against its background picture,
// by regions rather than exact pixels (the X server shows the 16-bit frame in
// its own depth, and the two SDL implementations widen 5-6-5 differently).
//   shot_check background SHOT BACK   outside the scroller's band the window
//                                      shows the background picture
//   shot_check scroller SHOT BACK     inside the band, many pixels are in the
//                                      letters' red-to-yellow and not the
//                                      background's
//   shot_check crisp SHOT BACK N      SHOT is the window shown N times larger:
//                                      every N x N block is one colour, and
//                                      the blocks pass the background check
//   shot_check centred SHOT BACK N    SHOT is a whole screen: the window N
//                                      times larger at its centre passes the
//                                      crisp check, and all around it is black
// SHOT and BACK are BMP files. Exit status 0 when the check holds, 1 if not.
#include "colours.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int width = window_width, height = window_height;
// Where the scroller draws: letters, shadows and both waves.
constexpr int band_left = strip_x, band_top = 91, band_bottom = 175;
// 5-6-5 loses up to 7 per channel, widening may add up to 7.
constexpr int tolerance = 8;
constexpr int warm_pixels_needed = 200;

struct Rgb {
    int r, g, b;
};

SDL_Surface* load_rgb(const char* path)
{
    SDL_Surface* loaded = SDL_LoadBMP(path);
    if (loaded == nullptr) {
        std::fprintf(stderr, "shot_check: cannot load %s: %s\n", path, SDL_GetError());
        return nullptr;
    }
    SDL_PixelFormat format = {};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    format.Rmask = 0xff0000, format.Gmask = 0x00ff00, format.Bmask = 0x0000ff;
    format.Rshift = 16, format.Gshift = 8, format.Bshift = 0;
    format.alpha = 255;
    SDL_Surface* rgb = SDL_ConvertSurface(loaded, &format, SDL_SWSURFACE);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr || rgb->w < width || rgb->h < height) {
        std::fprintf(stderr, "shot_check: %s is not a %dx%d picture\n", path, width, height);
        SDL_FreeSurface(rgb);
        return nullptr;
    }
    return rgb;
}

Rgb at(const SDL_Surface* s, int x, int y)
{
    Uint32 v;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    return {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
}

int distance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

bool in_band(int x, int y)
{
    return x >= band_left && y >= band_top && y <= band_bottom;
}

// Between strip_top at the top of a letter and strip_bottom at its foot, with
// room for the screen's rounding.
constexpr bool is_letter_colour(Rgb c)
{
    return c.r >= 140 && c.r >= c.g && c.b <= 110;
}
static_assert(is_letter_colour({strip_top.r, strip_top.g, strip_top.b})
                  && is_letter_colour({strip_bottom.r, strip_bottom.g, strip_bottom.b}),
              "the letters' colours, as the scroller has them, count as letters");

int check_background(const SDL_Surface* shot, const SDL_Surface* back)
{
    int off = 0, outside = 0;
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (in_band(x, y))
                continue;
            ++outside;
            if (distance(at(shot, x, y), at(back, x, y)) > tolerance) {
                ++off;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    std::printf("background: %d of %d pixels outside the band differ", off, outside);
    if (off > 0)
        std::printf(" (within x %d..%d, y %d..%d)", x0, x1, y0, y1);
    std::printf("\n");
    return off == 0 ? 0 : 1;
}

int check_scroller(const SDL_Surface* shot, const SDL_Surface* back)
{
    int warm = 0;
    for (int y = band_top; y <= band_bottom; ++y)
        for (int x = band_left; x < width; ++x) {
            const Rgb c = at(shot, x, y);
            warm += is_letter_colour(c) && distance(c, at(back, x, y)) > 3 * tolerance;
        }
    std::printf("scroller: %d letter-coloured pixels in the band (%d needed)\n", warm,
                warm_pixels_needed);
    return warm >= warm_pixels_needed ? 0 : 1;
}

// Shrinks a window scaled by `scale` to one pixel per block, counting the
// blocks whose pixels are not all alike.
int check_crisp(const SDL_Surface* shot, const SDL_Surface* back, int scale)
{
    if (shot->w != width * scale || shot->h != height * scale) {
        std::printf("crisp: the shot is %dx%d, not %dx%d\n", shot->w, shot->h, width * scale,
                    height * scale);
        return 1;
    }
    SDL_Surface* blocks =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
    int blurred = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb corner = at(shot, x * scale, y * scale);
            bool alike = true;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    alike =
                        alike && distance(at(shot, x * scale + dx, y * scale + dy), corner) == 0;
            blurred += !alike;
            const Uint32 v = Uint32(corner.r) << 16 | Uint32(corner.g) << 8 | Uint32(corner.b);
            std::memcpy(static_cast<Uint8*>(blocks->pixels) + y * blocks->pitch + x * 4, &v, 4);
        }
    std::printf("crisp: %d of %d blocks of %dx%d pixels are not one colour\n", blurred,
                width * height, scale, scale);
    const int background = check_background(blocks, back);
    SDL_FreeSurface(blocks);
    return blurred == 0 && background == 0 ? 0 : 1;
}

// A fullscreen picture: the N-times window in the middle, black around it.
int check_centred(const SDL_Surface* shot, const SDL_Surface* back, int scale)
{
    const int w = width * scale, h = height * scale;
    if (shot->w < w || shot->h < h) {
        std::printf("centred: the shot is %dx%d, smaller than %dx%d\n", shot->w, shot->h, w, h);
        return 1;
    }
    const int left = (shot->w - w) / 2, top = (shot->h - h) / 2;
    int lit = 0;
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            lit += !inside && distance(at(shot, x, y), {0, 0, 0}) != 0;
        }
    std::printf("centred: %dx%d at (%d, %d) on %dx%d; %d pixels around it are not black\n", w, h,
                left, top, shot->w, shot->h, lit);
    SDL_Surface* window =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<Uint8*>(window->pixels) + y * window->pitch,
                    static_cast<const Uint8*>(shot->pixels) + (top + y) * shot->pitch + left * 4,
                    std::size_t(w) * 4);
    const int crisp = check_crisp(window, back, scale);
    SDL_FreeSurface(window);
    return lit == 0 && crisp == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool centred = argc == 5 && std::strcmp(argv[1], "centred") == 0;
    const bool crisp = centred || (argc == 5 && std::strcmp(argv[1], "crisp") == 0);
    if (!crisp
        && (argc != 4
            || (std::strcmp(argv[1], "background") != 0
                && std::strcmp(argv[1], "scroller") != 0))) {
        std::fprintf(stderr, "usage: shot_check background|scroller SHOT.bmp BACK.bmp\n"
                             "       shot_check crisp|centred SHOT.bmp BACK.bmp SCALE\n");
        return 2;
    }
    SDL_Surface* shot = load_rgb(argv[2]);
    SDL_Surface* back = load_rgb(argv[3]);
    int status = 2;
    if (shot != nullptr && back != nullptr && centred)
        status = check_centred(shot, back, std::atoi(argv[4]));
    else if (shot != nullptr && back != nullptr && crisp)
        status = check_crisp(shot, back, std::atoi(argv[4]));
    else if (shot != nullptr && back != nullptr)
        status = std::strcmp(argv[1], "background") == 0 ? check_background(shot, back)
                                                         : check_scroller(shot, back);
    SDL_FreeSurface(shot);
    SDL_FreeSurface(back);
    return status;
}
