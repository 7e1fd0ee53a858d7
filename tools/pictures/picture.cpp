// SPDX-License-Identifier: MIT
// The toolkit behind picture.h: filtering, camera, noise, the 5-6-5 ordered
// dither and the BMP writers, by hand (the PNG writer is png565.cpp's).
#include "picture.h"

#include "le_bytes.h"

#include <cstdio>

namespace pic {

// Each output pixel is the mean of a k x k block. The size division truncates, so with k = 4 a
// width of 514 gives 128 and the last two columns are not read. k must be at least 1.
Image downsample(const Image& big, int k)
{
    Image out = make_image(big.w / k, big.h / k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            Rgb sum;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    sum = sum + at(big, x * k + i, y * k + j);
            at(out, x, y) = sum * (1.0 / (k * k));
        }
    return out;
}

Camera look_at(V3 eye, V3 target, double zoom)
{
    V3 fwd = normalize(target - eye);
    // A view straight up or down makes this cross product zero, and normalize then divides by
    // zero, so eye and target must differ in x or z.
    V3 right = normalize(cross(V3{0, 1, 0}, fwd));
    // Needs no normalizing: fwd and right are already unit length and perpendicular.
    V3 up = cross(fwd, right);
    return {eye, fwd, right, up, zoom};
}

V3 camera_ray(const Camera& c, double x, double y, int w, int h)
{
    // Both axes divide by h, which keeps pixels square: v runs from 1 at the top to -1 at the
    // bottom, while at 128 x 120 u reaches about 1.07 either side. v is flipped because picture
    // rows count downwards.
    double u = (2 * x - w) / h, v = (h - 2 * y) / h;
    return normalize(c.fwd * c.zoom + c.right * u + c.up * v);
}

double hash2(int x, int y, std::uint32_t seed)
{
    // The casts to unsigned make negative coordinates and overflowing products wrap in a defined
    // way.
    std::uint32_t h =
        std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // The top 24 bits over 2^24 stay below 1: the largest result is 16777215 / 16777216.
    return (h >> 8) * (1.0 / 16777216.0);
}

double value_noise(double x, double y, std::uint32_t seed, int period)
{
    // floor, not a plain cast, keeps cells continuous below zero: -0.3 falls in cell -1 with
    // fraction 0.7.
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // The eased fraction has zero slope at 0 and 1, so neighbouring cells meet without a crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto lattice = [&](int a, int b) {
        if (period > 0) {
            // C++'s % keeps the sign of the dividend, hence the second step: with period 4, -1
            // becomes -1, then 3.
            a = ((a % period) + period) % period;
            b = ((b % period) + period) % period;
        }
        return hash2(a, b, seed);
    };
    double a = lattice(ix, iy), b = lattice(ix + 1, iy);
    double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fbm(double x, double y, int octaves, std::uint32_t seed, int period)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so the layers are not scaled copies of one lattice.
        sum += amp * value_noise(x, y, seed + 101u * o, period);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave still repeats over the
        // caller's original span; 0 stays 0, unwrapped.
        period *= 2;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, which this scales back to 1. Zero octaves
    // would give 0 / 0.
    return sum / norm;
}

namespace {

double hash3(int x, int y, int z, std::uint32_t seed)
{
    // z is scrambled into y so the two-dimensional hash can serve; the layer z = 0 equals hash2
    // itself.
    return hash2(x, int(std::uint32_t(y) ^ std::uint32_t(z) * 0x9e3779b1u), seed);
}

double smooth_fraction(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

double value_noise3(V3 p, std::uint32_t seed)
{
    double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    int ix = int(fx), iy = int(fy), iz = int(fz);
    double tx = smooth_fraction(p.x - fx), ty = smooth_fraction(p.y - fy);
    double tz = smooth_fraction(p.z - fz);
    double layer[2];
    for (int k = 0; k < 2; ++k) {
        double a = hash3(ix, iy, iz + k, seed), b = hash3(ix + 1, iy, iz + k, seed);
        double c = hash3(ix, iy + 1, iz + k, seed), d = hash3(ix + 1, iy + 1, iz + k, seed);
        double near = a + (b - a) * tx, far = c + (d - c) * tx;
        layer[k] = near + (far - near) * ty;
    }
    return layer[0] + (layer[1] - layer[0]) * tz;
}

double fbm3(V3 p, int octaves, std::uint32_t seed)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value_noise3(p, seed + 101u * o);
        norm += amp;
        amp *= 0.5;
        // With no period to keep, the step need not be exactly 2, and 2.03 keeps the octaves'
        // lattices from lining up regularly.
        p = p * 2.03;
    }
    return sum / norm;
}

//-----------------------------------------------------------------------------
// Output
//-----------------------------------------------------------------------------
namespace {

constexpr int bayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

int quantize(double v, int levels, double threshold)
{
    // At v = 0.5 and 31 levels this floors 15.5 + threshold: half of the matrix cells give 16 and
    // half 15, averaging 15.5. Thresholds below 1 leave pure black and full white undithered.
    int q = int(std::floor(clamp01(v) * levels + threshold));
    return q < 0 ? 0 : q > levels ? levels : q;
}

// File header and BITMAPINFOHEADER of a bottom-up BMP; the caller adds any
// masks and the rows.
void put_bmp_head(Bytes& b, int w, int h, int bits, std::uint32_t image_size)
{
    std::uint32_t masks = bits == 16 ? 12 : 0;
    // Pixel data starts at byte 66 for 16 bits and 54 for 24, so a 16-bit caller must write its 12
    // mask bytes directly after this header.
    std::uint32_t offset = 14 + 40 + masks;
    put_chars(b, "BM");
    put32(b, offset + image_size);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40); // BITMAPINFOHEADER
    put32(b, std::uint32_t(w));
    put32(b, std::uint32_t(h)); // positive: bottom-up rows
    put16(b, 1);                // planes
    put16(b, unsigned(bits));
    put32(b, bits == 16 ? 3 : 0); // BI_BITFIELDS or BI_RGB
    put32(b, image_size);
    put32(b, 2835); // 72 dpi
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
}

bool write_file(const std::string& path, const Bytes& b)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose runs even after a short write, and its own failure counts too, since buffered data
    // may only reach the disk there.
    return std::fclose(f) == 0 && ok;
}

} // namespace

std::vector<std::uint16_t> dither_565(const Image& img, int x0, int y0)
{
    std::vector<std::uint16_t> out(img.px.size());
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Thresholds centred on the step, so flat areas keep their mean.
            double t = (bayer8[(y0 + y) & 7][(x0 + x) & 7] + 0.5) / 64.0;
            const Rgb& c = at(img, x, y);
            int r = quantize(c.r, 31, t), g = quantize(c.g, 63, t), b = quantize(c.b, 31, t);
            out[std::size_t(y) * img.w + x] = std::uint16_t(r << 11 | g << 5 | b);
        }
    return out;
}

bool write_bmp565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 6 bytes and takes 8.
    int row = (w * 2 + 3) & ~3;
    Bytes b;
    put_bmp_head(b, w, h, 16, std::uint32_t(row) * h);
    put32(b, 0xf800); // red, green, blue masks
    put32(b, 0x07e0);
    put32(b, 0x001f);
    for (int y = h - 1; y >= 0; --y) {
        // pix must hold at least w * h values; its size is not checked here.
        for (int x = 0; x < w; ++x)
            put16(b, pix[std::size_t(y) * w + x]);
        for (int p = w * 2; p < row; ++p)
            put8(b, 0);
    }
    return write_file(path, b);
}

bool write_bmp24(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix)
{
    int row = (w * 3 + 3) & ~3;
    Bytes b;
    put_bmp_head(b, w, h, 24, std::uint32_t(row) * h);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            Rgb8 c = widen_565(pix[std::size_t(y) * w + x]);
            put8(b, c.b); // BI_RGB stores blue, green, red
            put8(b, c.g);
            put8(b, c.r);
        }
        for (int p = w * 3; p < row; ++p)
            put8(b, 0);
    }
    return write_file(path, b);
}

} // namespace pic
