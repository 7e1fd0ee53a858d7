// The generator's shared toolkit: a float RGB image, a supersampling renderer,
// small vector maths, a fixed-seed PRNG and lattice value noise. Everything here
// is deterministic: the same build writes the same bytes every time.
#pragma once

#include "geometry.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pic {

// ---------------------------------------------------------------------------
// Colours and images. Channels are display values, 0 dark to 1 full.
// ---------------------------------------------------------------------------
struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }
inline Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb& at(int x, int y) { return px[std::size_t(y) * w + x]; }
    const Rgb& at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};
inline Image make_image(int w, int h, Rgb fill = {}) { return Image{w, h, std::vector<Rgb>(std::size_t(w) * h, fill)}; }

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
            img.at(x, y) = sum * (1.0 / (ss * ss));
        }
    return img;
}

// Box-filters an image drawn at k times the size down to its final size.
Image downsample(const Image& big, int k);

// ---------------------------------------------------------------------------
// Scalars and vectors
// ---------------------------------------------------------------------------
constexpr double pi = 3.14159265358979323846;
inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline double smoothstep(double a, double b, double v)
{
    double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalize(V3 a) { return a * (1.0 / length(a)); }
inline V3 reflect(V3 d, V3 n) { return d - n * (2 * dot(d, n)); }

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
    return {a.r + b.r * std::cos(2 * pi * (c.r * t + d.r)), a.g + b.g * std::cos(2 * pi * (c.g * t + d.g)),
            a.b + b.b * std::cos(2 * pi * (c.b * t + d.b))};
}

// ---------------------------------------------------------------------------
// Deterministic randomness
// ---------------------------------------------------------------------------
// xorshift32 with a fixed seed per picture; never std:: distributions, whose
// output differs between library versions.
struct Rng {
    std::uint32_t s;
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }   // [0, 1)
    double range(double a, double b) { return a + (b - a) * unit(); }
};

// Integer hash of a lattice point to [0, 1).
double hash2(int x, int y, std::uint32_t seed);
// Smooth value noise in [0, 1]; period > 0 wraps the lattice so it tiles.
double value_noise(double x, double y, std::uint32_t seed, int period = 0);
// Fractal sum of value noise octaves, roughly in [0, 1].
double fbm(double x, double y, int octaves, std::uint32_t seed, int period = 0);

// ---------------------------------------------------------------------------
// The pictures
// ---------------------------------------------------------------------------
constexpr int screen_w = window_width, screen_h = window_height;
using ::slide_x, ::slide_y;
constexpr int slide_w = 128, slide_h = 120;
constexpr int slide_total = 16;

Image make_background();
Image make_slide(int index);
const char* slide_name(int index);

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------
// Dithers to 16-bit 5-6-5 with an 8 x 8 ordered matrix; one value per pixel.
std::vector<std::uint16_t> dither_565(const Image& img);
// A BMP file: BITMAPINFOHEADER, BI_BITFIELDS with the 5-6-5 masks, rows
// bottom-up. No library writes this variant, hence by hand.
bool write_bmp565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix);
// A PNG of exactly what the screen shows: the 5-6-5 values widened to 8 bits.
bool write_png565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix);

}   // namespace pic
