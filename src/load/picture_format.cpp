// SPDX-License-Identifier: MIT
// Picture conversion. Pixels are read through the picture's own palette or
// masks and widened to 8 bits by repeating their top bits; the conversion is
// done here rather than by SDL's blitters, which widen differently on the
// two SDLs.
#include "load/picture_format.h"

#include <cstdint>

namespace {

struct Rgb8 {
    Uint8 r, g, b;
};

constexpr Uint32 slide_red = 0xff0000, slide_green = 0x00ff00, slide_blue = 0x0000ff;

bool has_format(const SDL_PixelFormat* f, int bits, Uint32 r, Uint32 g, Uint32 b)
{
    return f->palette == nullptr && f->Amask == 0 && f->BitsPerPixel == bits && f->Rmask == r
        && f->Gmask == g && f->Bmask == b;
}

Uint32 load_value(const Uint8* p, int bytes)
{
    Uint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void store_value(Uint8* p, int bytes, Uint32 v)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = Uint8(v);
}

// A channel of `bits` bits (1 to 8) widened to 8, so that full stays full.
Uint8 widen(Uint32 value, int bits)
{
    if (bits <= 0)
        return 0;
    Uint32 wide = value << (8 - bits);
    for (int filled = bits; filled < 8; filled *= 2)
        wide |= wide >> filled;
    return Uint8(wide);
}

// The channel under mask, however many bits it has.
Uint8 channel(Uint32 pixel, Uint32 mask, Uint8 shift)
{
    if (mask == 0)
        return 0;
    int bits = 0;
    for (Uint32 m = mask >> shift; (m & 1) != 0; m >>= 1)
        ++bits;
    const Uint32 value = (pixel & mask) >> shift;
    return bits > 8 ? Uint8(value >> (bits - 8)) : widen(value, bits);
}

Rgb8 read_rgb(const SDL_Surface* s, int x, int y)
{
    const SDL_PixelFormat* f = s->format;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * f->BytesPerPixel;
    const Uint32 v = load_value(p, f->BytesPerPixel);
    if (f->palette != nullptr) {
        if (int(v) >= f->palette->ncolors)
            return {0, 0, 0};
        const SDL_Color c = f->palette->colors[v];
        return {c.r, c.g, c.b};
    }
    return {channel(v, f->Rmask, f->Rshift), channel(v, f->Gmask, f->Gshift),
            channel(v, f->Bmask, f->Bshift)};
}

// Every pixel of from, read as 8-bit RGB, mapped into to (the same size).
void copy_pixels(const SDL_Surface* from, SDL_Surface* to)
{
    const int bytes = to->format->BytesPerPixel;
    for (int y = 0; y < from->h; ++y) {
        Uint8* row = static_cast<Uint8*>(to->pixels) + y * to->pitch;
        for (int x = 0; x < from->w; ++x) {
            const Rgb8 c = read_rgb(from, x, y);
            store_value(row + x * bytes, bytes, SDL_MapRGB(to->format, c.r, c.g, c.b));
        }
    }
}

SDL_Surface* converted(SDL_Surface* picture, int bits, Uint32 r, Uint32 g, Uint32 b)
{
    SDL_Surface* out =
        SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, bits, r, g, b, 0);
    if (out != nullptr)
        copy_pixels(picture, out);
    return out;
}

} // namespace

SDL_Surface* as_background(SDL_Surface* picture, const SDL_PixelFormat* screen_format)
{
    const SDL_PixelFormat* f = screen_format;
    if (has_format(picture->format, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask))
        return picture;
    return converted(picture, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask);
}

SDL_Surface* as_slide(SDL_Surface* picture)
{
    if (has_format(picture->format, 24, slide_red, slide_green, slide_blue))
        return picture;
    return converted(picture, 24, slide_red, slide_green, slide_blue);
}
