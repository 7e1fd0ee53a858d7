// The toolkit behind picture.h: filtering, camera, noise, the 5-6-5 ordered
// dither and the two writers (BMP by hand, PNG through stb_image_write).
#include "picture.h"

#include <cstdio>
#include <stb/stb_image_write.h>

namespace pic {

Image downsample(const Image& big, int k)
{
    Image out = make_image(big.w / k, big.h / k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            Rgb sum;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    sum = sum + big.at(x * k + i, y * k + j);
            out.at(x, y) = sum * (1.0 / (k * k));
        }
    return out;
}

Camera look_at(V3 eye, V3 target, double zoom)
{
    V3 fwd = normalize(target - eye);
    V3 right = normalize(cross(V3{0, 1, 0}, fwd));
    V3 up = cross(fwd, right);
    return {eye, fwd, right, up, zoom};
}

V3 camera_ray(const Camera& c, double x, double y, int w, int h)
{
    double u = (2 * x - w) / h, v = (h - 2 * y) / h;
    return normalize(c.fwd * c.zoom + c.right * u + c.up * v);
}

double hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h >> 8) * (1.0 / 16777216.0);
}

double value_noise(double x, double y, std::uint32_t seed, int period)
{
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto lattice = [&](int a, int b) {
        if (period > 0) {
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
        sum += amp * value_noise(x, y, seed + 101u * o, period);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        period *= 2;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------
namespace {

constexpr int bayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

int quantize(double v, int levels, double threshold)
{
    int q = int(std::floor(clamp01(v) * levels + threshold));
    return q < 0 ? 0 : q > levels ? levels : q;
}

void put16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<unsigned char>& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

}   // namespace

std::vector<std::uint16_t> dither_565(const Image& img)
{
    std::vector<std::uint16_t> out(img.px.size());
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Thresholds centred on the step, so flat areas keep their mean.
            double t = (bayer8[y & 7][x & 7] + 0.5) / 64.0;
            const Rgb& c = img.at(x, y);
            int r = quantize(c.r, 31, t), g = quantize(c.g, 63, t), b = quantize(c.b, 31, t);
            out[std::size_t(y) * img.w + x] = std::uint16_t(r << 11 | g << 5 | b);
        }
    return out;
}

bool write_bmp565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix)
{
    int row = (w * 2 + 3) & ~3;
    std::uint32_t offset = 14 + 40 + 12, image_size = std::uint32_t(row) * h;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + image_size);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);            // BITMAPINFOHEADER
    put32(b, std::uint32_t(w));
    put32(b, std::uint32_t(h));   // positive: bottom-up rows
    put16(b, 1);             // planes
    put16(b, 16);            // bits per pixel
    put32(b, 3);             // BI_BITFIELDS
    put32(b, image_size);
    put32(b, 2835);          // 72 dpi
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0xf800);        // red, green, blue masks
    put32(b, 0x07e0);
    put32(b, 0x001f);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) put16(b, pix[std::size_t(y) * w + x]);
        for (int p = w * 2; p < row; ++p) b.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

bool write_png565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix)
{
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < pix.size(); ++i) {
        unsigned r = pix[i] >> 11, g = (pix[i] >> 5) & 63, b = pix[i] & 31;
        rgb[i * 3 + 0] = (unsigned char)(r << 3 | r >> 2);
        rgb[i * 3 + 1] = (unsigned char)(g << 2 | g >> 4);
        rgb[i * 3 + 2] = (unsigned char)(b << 3 | b >> 2);
    }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}   // namespace pic
