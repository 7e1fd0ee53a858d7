// SPDX-License-Identifier: MIT
// The generator's shared toolkit: a float RGB image, a supersampling renderer,
// small vector maths, a fixed-seed PRNG, lattice value noise and the writers.
// Everything here is deterministic: the same build writes the same bytes every
// time.
//
// Index: colours and images - scalars and vectors - randomness - the pictures -
// output
#pragma once

#include "geometry.h"
#include "png565.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pic {

//-----------------------------------------------------------------------------
// Colours and images. Channels are display values, 0 dark to 1 full.
//-----------------------------------------------------------------------------
struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, double k)
{
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb mix(Rgb a, Rgb b, double t)
{
    return a + (b - a) * t;
}
inline Rgb rgb8(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
};
inline Rgb& at(Image& img, int x, int y)
{
    return img.px[std::size_t(y) * img.w + x];
}
inline const Rgb& at(const Image& img, int x, int y)
{
    return img.px[std::size_t(y) * img.w + x];
}
inline Image make_image(int w, int h, Rgb fill = {})
{
    return Image{w, h, std::vector<Rgb>(std::size_t(w) * h, fill)};
}

// Renders f(x, y) at ss x ss points per pixel (pixel centres at +0.5) and
// averages them, which is all the anti-aliasing most pictures need.
template <class F>
Image render(int w, int h, int ss, F f)
{
    Image img = make_image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb sum;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i)
                    sum = sum + f(x + (i + 0.5) / ss, y + (j + 0.5) / ss);
            at(img, x, y) = sum * (1.0 / (ss * ss));
        }
    return img;
}

// Box-filters an image drawn at k times the size down to its final size.
Image downsample(const Image& big, int k);

//-----------------------------------------------------------------------------
// Scalars and vectors
//-----------------------------------------------------------------------------
constexpr double pi = 3.14159265358979323846;
inline double clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
inline double smoothstep(double a, double b, double v)
{
    double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline V3 operator-(V3 a)
{
    return {-a.x, -a.y, -a.z};
}
inline double dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(V3 a)
{
    return std::sqrt(dot(a, a));
}
inline V3 normalize(V3 a)
{
    return a * (1.0 / length(a));
}
inline V3 reflect(V3 d, V3 n)
{
    return d - n * (2 * dot(d, n));
}

// A pinhole camera: the ray through picture point (x, y) of a w x h picture.
struct Camera {
    V3 eye, fwd, right, up;
    double zoom;
};
Camera look_at(V3 eye, V3 target, double zoom);
V3 camera_ray(const Camera& c, double x, double y, int w, int h);

// Cosine palette: a + b cos(2 pi (c t + d)), per channel.
inline Rgb cos_palette(double t, Rgb a, Rgb b, Rgb c, Rgb d)
{
    return {a.r + b.r * std::cos(2 * pi * (c.r * t + d.r)),
            a.g + b.g * std::cos(2 * pi * (c.g * t + d.g)),
            a.b + b.b * std::cos(2 * pi * (c.b * t + d.b))};
}

//-----------------------------------------------------------------------------
// Deterministic randomness
//-----------------------------------------------------------------------------
// xorshift32 with a fixed seed per picture; never std:: distributions, whose
// output differs between library versions.
struct Rng {
    std::uint32_t s;
};
inline std::uint32_t rng_next(Rng& r)
{
    r.s ^= r.s << 13;
    r.s ^= r.s >> 17;
    r.s ^= r.s << 5;
    return r.s;
}
inline double rng_unit(Rng& r)
{
    return (rng_next(r) >> 8) * (1.0 / 16777216.0);
} // [0, 1)
inline double rng_range(Rng& r, double a, double b)
{
    return a + (b - a) * rng_unit(r);
}

// Integer hash of a lattice point to [0, 1).
double hash2(int x, int y, std::uint32_t seed);
// Smooth value noise in [0, 1]; period > 0 wraps the lattice so it tiles.
double value_noise(double x, double y, std::uint32_t seed, int period = 0);
// Fractal sum of value noise octaves, roughly in [0, 1].
double fbm(double x, double y, int octaves, std::uint32_t seed, int period = 0);
// The same in three dimensions, for volumes; no wrapping.
double value_noise3(V3 p, std::uint32_t seed);
double fbm3(V3 p, int octaves, std::uint32_t seed);

//-----------------------------------------------------------------------------
// The pictures
//-----------------------------------------------------------------------------

Image make_background();
// The background inside the slide's frame, row y of the slide: what a slide
// fades in over.
Rgb slide_ground(double y);
// A slide, its blacks lifted to the ground behind it: then every pixel only
// brightens as the slide fades in, and none sinks below the frame.
Image make_slide(int index);

//-----------------------------------------------------------------------------
// Output
//-----------------------------------------------------------------------------
// Dithers to 16-bit 5-6-5 with an 8 x 8 ordered matrix; one value per pixel.
// The window is 5-6-5, so every picture is dithered to its steps, whatever
// depth it is stored in.
// (x0, y0) is where the picture sits in the window, so a slide dithers in step
// with the background under it and what is brighter stays at least as bright.
std::vector<std::uint16_t> dither_565(const Image& img, int x0 = 0, int y0 = 0);
// A 16-bit BMP: BITMAPINFOHEADER, BI_BITFIELDS with the 5-6-5 masks, rows
// bottom-up. No library writes this variant, hence by hand. The background is
// stored so: it is blitted opaque, and SDL copies 5-6-5 onto the window as is.
bool write_bmp565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix);
// A 24-bit BMP of the 5-6-5 values widened to 8 bits (v << 3 | v >> 2 for red
// and blue), which SDL's truncating blit turns back into the same 5-6-5 pixel.
// The slides are stored so: SDL blends a 24-bit source with all 8 bits of
// alpha, a 16-bit one with only 5, and a fade of 32 steps shows.
bool write_bmp24(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix);
// PNGs of the same values: write_png565 in png565.h.

} // namespace pic
