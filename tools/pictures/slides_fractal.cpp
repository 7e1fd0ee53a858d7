// Slides drawn from formulas in the plane: the Mandelbrot set, a Julia set,
// Newton's fractal, a Barnsley fern, a blossoming tree and a glossy plasma.
//
// Index: Mandelbrot and Julia - Newton - fern - tree - plasma
#include "slides.h"

#include <algorithm>
#include <complex>

namespace pic {
namespace {

constexpr int W = slide_w, H = slide_h;

// Escape-time iteration with the smooth (fractional) count; -1 inside.
double escape(double zx, double zy, double cx, double cy, int limit)
{
    for (int n = 0; n < limit; ++n) {
        double x2 = zx * zx, y2 = zy * zy;
        if (x2 + y2 > 256) return n + 1 - std::log2(0.5 * std::log2(x2 + y2));
        zy = 2 * zx * zy + cy;
        zx = x2 - y2 + cx;
    }
    return -1;
}

}   // namespace

// ---------------------------------------------------------------------------
// Mandelbrot and Julia
// ---------------------------------------------------------------------------
Image mandelbrot()
{
    // Seahorse valley, between the main cardioid and the period-2 bulb.
    const double cx = -0.7436447860, cy = 0.1318252536, span = 0.0068;
    return render(W, H, 4, [&](double x, double y) {
        double re = cx + (x - W / 2.0) / H * span, im = cy - (y - H / 2.0) / H * span;
        double n = escape(0, 0, re, im, 1200);
        if (n < 0) return rgb8(4, 2, 14);
        double t = std::log(n + 1) * 0.55;
        Rgb c = cos_palette(t, {0.5, 0.45, 0.5}, {0.5, 0.45, 0.5}, {1.0, 1.0, 1.0}, {0.0, 0.12, 0.28});
        return c * smoothstep(0, 18, n);
    });
}

Image julia()
{
    const double cr = -0.7269, ci = 0.1889;
    return render(W, H, 4, [&](double x, double y) {
        // Turned so the set's long axis runs along the diagonal.
        double u = (x - W / 2.0) / H * 2.3, v = (y - H / 2.0) / H * 2.3;
        double zx = u * 0.8 - v * 0.6, zy = u * 0.6 + v * 0.8;
        // Orbit trap: how near the orbit passes the origin shades the body.
        double trap = 1e9, px = zx, py = zy;
        double n = -1;
        for (int i = 0; i < 400; ++i) {
            double x2 = px * px, y2 = py * py;
            if (x2 + y2 > 256) {
                n = i + 1 - std::log2(0.5 * std::log2(x2 + y2));
                break;
            }
            trap = std::min(trap, std::abs(x2 + y2 - 0.1));
            py = 2 * px * py + ci;
            px = x2 - y2 + cr;
        }
        if (n < 0) {
            double g = std::exp(-18 * trap);
            return mix(rgb8(30, 4, 40), rgb8(255, 190, 120), g);
        }
        double t = std::sqrt(n) * 0.16;
        Rgb c = cos_palette(t, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {1.0, 0.7, 0.4}, {0.0, 0.15, 0.20});
        return c * smoothstep(1, 12, n);
    });
}

// ---------------------------------------------------------------------------
// Newton's method on z^3 = 1: the basin picks the hue, the steps the shade.
// ---------------------------------------------------------------------------
Image newton()
{
    const std::complex<double> roots[3] = {{1, 0}, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}};
    const Rgb hues[3] = {rgb8(255, 90, 40), rgb8(60, 200, 120), rgb8(70, 110, 255)};
    return render(W, H, 4, [&](double x, double y) {
        std::complex<double> z((x - W / 2.0) / H * 1.6 - 0.1, (y - H / 2.0) / H * 1.6);
        for (int n = 0; n < 60; ++n) {
            for (int r = 0; r < 3; ++r) {
                double d = std::abs(z - roots[r]);
                if (d < 1e-3) {
                    double steps = n + std::log2(std::log(1e-3) / std::log(d));   // smooth: convergence is quadratic
                    double light = std::exp(-0.11 * steps);
                    return hues[r] * (0.15 + 1.1 * light) + Rgb{1, 1, 1} * (0.5 * std::pow(light, 6));
                }
            }
            std::complex<double> z2 = z * z;
            if (std::abs(z2) < 1e-12) break;
            z -= (z2 * z - 1.0) / (3.0 * z2);
        }
        return rgb8(10, 6, 20);
    });
}

// ---------------------------------------------------------------------------
// Barnsley's fern: points of the iterated function system, counted at four
// times the size and toned by density.
// ---------------------------------------------------------------------------
Image fern()
{
    constexpr int k = 4, bw = W * k, bh = H * k;
    std::vector<double> hits(std::size_t(bw) * bh);
    Rng rng{0xfe4a5u};
    double px = 0, py = 0;
    for (int i = 0; i < 1500000; ++i) {
        double r = rng.unit(), nx, ny;
        if (r < 0.01) nx = 0, ny = 0.16 * py;
        else if (r < 0.86) nx = 0.85 * px + 0.04 * py, ny = -0.04 * px + 0.85 * py + 1.6;
        else if (r < 0.93) nx = 0.2 * px - 0.26 * py, ny = 0.23 * px + 0.22 * py + 1.6;
        else nx = -0.15 * px + 0.28 * py, ny = 0.26 * px + 0.24 * py + 0.44;
        px = nx, py = ny;
        if (i < 20) continue;
        // Lean the fern a little to the right and fill the frame's height.
        double sx = bw * 0.47 + (px + 0.12 * py) * bh * 0.092, sy = bh * 0.98 - py * bh * 0.093;
        int ix = int(sx), iy = int(sy);
        if (ix >= 0 && ix < bw && iy >= 0 && iy < bh) hits[std::size_t(iy) * bw + ix] += 1;
    }
    Image big = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            double gx = (x - bw * 0.5) / bh, gy = (y - bh * 0.45) / bh;
            Rgb ground = mix(rgb8(34, 44, 30), rgb8(4, 10, 8), std::min(1.0, 1.6 * std::sqrt(gx * gx + gy * gy)));
            double d = clamp01(std::log1p(hits[std::size_t(y) * bw + x]) / 2.2);
            double height = double(y) / bh;
            Rgb leaf = mix(rgb8(210, 255, 120), rgb8(30, 140, 50), height);
            big.at(x, y) = mix(ground, leaf * (0.6 + 0.5 * d), std::min(1.0, d * 1.6));
        }
    return downsample(big, k);
}

// ---------------------------------------------------------------------------
// A blossoming tree against a dusk sky, drawn at four times the size.
// ---------------------------------------------------------------------------
namespace {

struct Canvas {
    Image img;
    // A round-capped stroke of radius r in colour c, anti-aliased by a 1-pixel ramp.
    void stroke(double ax, double ay, double bx, double by, double r, Rgb c)
    {
        int x0 = std::max(0, int(std::min(ax, bx) - r - 2)), x1 = std::min(img.w - 1, int(std::max(ax, bx) + r + 2));
        int y0 = std::max(0, int(std::min(ay, by) - r - 2)), y1 = std::min(img.h - 1, int(std::max(ay, by) + r + 2));
        double ex = bx - ax, ey = by - ay, len2 = std::max(1e-9, ex * ex + ey * ey);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double px = x + 0.5 - ax, py = y + 0.5 - ay;
                double t = clamp01((px * ex + py * ey) / len2);
                double dx = px - ex * t, dy = py - ey * t;
                double cover = clamp01(r + 0.5 - std::sqrt(dx * dx + dy * dy));
                if (cover > 0) img.at(x, y) = mix(img.at(x, y), c, cover);
            }
    }
};

void branch(Canvas& cv, Rng& rng, double x, double y, double angle, double len, double width, int depth)
{
    double ex = x + std::cos(angle) * len, ey = y - std::sin(angle) * len;
    Rgb bark = mix(rgb8(20, 8, 22), rgb8(46, 22, 40), depth / 11.0);
    cv.stroke(x, y, ex, ey, width, bark);
    if (depth == 0) {
        for (int i = 0; i < 3; ++i) {
            double bx = ex + rng.range(-7, 7), by = ey + rng.range(-7, 7);
            Rgb bloom = mix(rgb8(255, 120, 170), rgb8(255, 235, 240), rng.unit());
            cv.stroke(bx, by, bx, by, rng.range(2.0, 4.5), bloom * rng.range(0.7, 1.0));
        }
        return;
    }
    double spread = rng.range(0.32, 0.5);
    double lean = rng.range(-0.1, 0.1);
    branch(cv, rng, ex, ey, angle + spread + lean, len * rng.range(0.7, 0.8), width * 0.72, depth - 1);
    branch(cv, rng, ex, ey, angle - spread + lean, len * rng.range(0.7, 0.8), width * 0.72, depth - 1);
}

}   // namespace

Image tree()
{
    constexpr int k = 4, bw = W * k, bh = H * k;
    Canvas cv{make_image(bw, bh)};
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            double t = double(y) / bh;
            Rgb c = t < 0.75 ? mix(rgb8(30, 20, 70), rgb8(250, 150, 110), std::pow(t / 0.75, 1.6)) : rgb8(250, 150, 110);
            // The moon, low on the left, with a halo.
            double mx = x - bw * 0.24, my = y - bh * 0.3, md = std::sqrt(mx * mx + my * my) / k;
            c = c + rgb8(255, 240, 210) * (0.35 * std::exp(-md * 0.09));
            c = mix(c, rgb8(255, 248, 225), smoothstep(12.5, 11.5, md));
            // A hill for the tree to stand on.
            double hill = bh * (0.86 - 0.05 * std::cos((x - bw * 0.6) / bw * pi));
            if (y > hill) c = mix(rgb8(40, 14, 36), rgb8(14, 4, 16), clamp01((y - hill) / (bh * 0.15)));
            cv.img.at(x, y) = c;
        }
    Rng rng{0x7ee5u};
    branch(cv, rng, bw * 0.6, bh * 0.84, pi / 2, bh * 0.2, 14, 10);
    return downsample(cv.img, k);
}

// ---------------------------------------------------------------------------
// Plasma: the classic sum of sines, lit as a glossy relief.
// ---------------------------------------------------------------------------
Image plasma()
{
    auto height = [](double x, double y) {
        double cx = x - 80, cy = y - 50;
        return std::sin(x * 0.11) + std::sin(y * 0.087 + 1.3) + std::sin((x + y) * 0.067) +
               std::sin(std::sqrt(cx * cx + cy * cy) * 0.19) + 0.5 * std::sin(x * 0.23 - y * 0.17);
    };
    const V3 light = normalize(V3{-0.6, 0.7, 0.8});
    return render(W, H, 3, [&](double x, double y) {
        double h = height(x, y);
        double hx = height(x + 0.5, y) - height(x - 0.5, y), hy = height(x, y + 0.5) - height(x, y - 0.5);
        V3 n = normalize(V3{-hx * 4, hy * 4, 1});
        double diff = std::max(0.0, dot(n, light));
        double specular = std::pow(std::max(0.0, reflect(-light, n).z), 24);
        Rgb base = cos_palette(h * 0.3, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {1, 1, 1}, {0.75, 0.2, 0.35});
        return base * (0.25 + 0.85 * diff) + Rgb{1, 1, 1} * (0.6 * specular);
    });
}

}   // namespace pic
