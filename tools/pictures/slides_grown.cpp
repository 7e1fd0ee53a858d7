// SPDX-License-Identifier: MIT
// Slides grown by simulation rather than drawn: a snow crystal from vapour
// freezing on a hexagonal grid, and the labyrinth two reacting chemicals
// leave as they diffuse. Both are plain arithmetic on arrays, step by step.
//
// Index: snow crystal - labyrinth
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

constexpr int W = slide_width, H = slide_height;

} // namespace

//-----------------------------------------------------------------------------
// Snow crystal: a hexagonal automaton of vapour. Cells at 1 or more are ice;
// ice and its neighbours take in vapour, the rest diffuses; the crystal grows
// arms where the vapour comes fastest, all six alike.
//-----------------------------------------------------------------------------
namespace {

constexpr int hex_n = 150; // cells along each axial direction
constexpr double vapour = 0.38, gain = 0.0006, diffusion = 1.0;
constexpr double crystal_reach = 54; // stop when an arm gets this far (cells)
constexpr int hex_neighbours[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

std::size_t hex_cell(int q, int r)
{
    return std::size_t(r) * hex_n + q;
}

double hex_radius(int q, int r)
{
    double x = (q - hex_n / 2) + (r - hex_n / 2) * 0.5, y = (r - hex_n / 2) * 0.8660254037844386;
    return std::sqrt(x * x + y * y);
}

bool receptive(const std::vector<double>& s, int q, int r)
{
    if (s[hex_cell(q, r)] >= 1)
        return true;
    for (const auto& n : hex_neighbours)
        if (s[hex_cell(q + n[0], r + n[1])] >= 1)
            return true;
    return false;
}

// One step; returns how far the ice reaches from the centre.
double grow_step(std::vector<double>& s, std::vector<double>& u, std::vector<char>& frozen_side)
{
    for (int r = 1; r < hex_n - 1; ++r)
        for (int q = 1; q < hex_n - 1; ++q)
            frozen_side[hex_cell(q, r)] = receptive(s, q, r);
    for (std::size_t i = 0; i < s.size(); ++i)
        u[i] = frozen_side[i] ? 0 : s[i];
    double reach = 0;
    for (int r = 1; r < hex_n - 1; ++r)
        for (int q = 1; q < hex_n - 1; ++q) {
            std::size_t i = hex_cell(q, r);
            double around = 0;
            for (const auto& n : hex_neighbours)
                around += u[hex_cell(q + n[0], r + n[1])];
            double spread = u[i] + diffusion * 0.5 * (around / 6 - u[i]);
            s[i] = spread + (frozen_side[i] ? s[i] + gain : 0);
            if (s[i] >= 1)
                reach = std::max(reach, hex_radius(q, r));
        }
    return reach;
}

std::vector<double> grow_crystal()
{
    std::vector<double> s(std::size_t(hex_n) * hex_n, vapour), u(s.size());
    std::vector<char> frozen_side(s.size(), 0);
    s[hex_cell(hex_n / 2, hex_n / 2)] = 1;
    for (int step = 0; step < 40000; ++step)
        if (grow_step(s, u, frozen_side) >= crystal_reach)
            break;
    return s;
}

// The ice's thickness at a picture point: the grid read bilinearly in axial
// coordinates, 0 where there is no ice.
double ice_at(const std::vector<double>& s, double x, double y)
{
    double scale = 1.02;
    double r = (y - H * 0.5) / 0.8660254037844386 * scale + hex_n / 2;
    double q = (x - W * 0.5) * scale - (r - hex_n / 2) * 0.5 + hex_n / 2;
    int q0 = int(std::floor(q)), r0 = int(std::floor(r));
    if (q0 < 0 || r0 < 0 || q0 >= hex_n - 1 || r0 >= hex_n - 1)
        return 0;
    double tq = q - q0, tr = r - r0;
    auto ice = [&](int a, int b) { return std::max(0.0, s[hex_cell(a, b)] - 0.95) * 8; };
    double top = ice(q0, r0) * (1 - tq) + ice(q0 + 1, r0) * tq;
    double bottom = ice(q0, r0 + 1) * (1 - tq) + ice(q0 + 1, r0 + 1) * tq;
    return top * (1 - tr) + bottom * tr;
}

Rgb winter_ground(double x, double y)
{
    double dx = (x - W * 0.5) / W, dy = (y - H * 0.5) / H;
    Rgb c = mix(rgb8(70, 120, 190), rgb8(18, 36, 90),
                std::min(1.0, 1.8 * std::sqrt(dx * dx + dy * dy)));
    // Soft out-of-focus flakes behind.
    double bokeh = 0;
    for (int i = 0; i < 14; ++i) {
        double bx = hash2(i, 0, 0xb0c3u) * W, by = hash2(i, 1, 0xb0c3u) * H;
        double br = 3 + 6 * hash2(i, 2, 0xb0c3u);
        double d = std::sqrt((x - bx) * (x - bx) + (y - by) * (y - by));
        bokeh += 0.22 * smoothstep(br, br - 1.5, d);
    }
    return c + rgb8(170, 210, 255) * bokeh;
}

} // namespace

Image snow_crystal()
{
    const std::vector<double> s = grow_crystal();
    return render(W, H, 3, [&](double x, double y) {
        double ice = ice_at(s, x, y);
        Rgb c = winter_ground(x, y);
        if (ice <= 0)
            return c;
        // Light catches the ice's slopes: brighter edges than middles, as in a photograph.
        double e = 0.4;
        double gx = ice_at(s, x + e, y) - ice_at(s, x - e, y);
        double gy = ice_at(s, x, y + e) - ice_at(s, x, y - e);
        double slope = std::min(1.0, std::sqrt(gx * gx + gy * gy) * 0.9);
        double glint = clamp01(-(gx * 0.6 + gy * 0.8) * 0.8);
        Rgb ice_colour =
            mix(rgb8(190, 225, 255), rgb8(255, 255, 255), slope) + Rgb{1, 1, 1} * glint;
        return mix(c, ice_colour, std::min(1.0, ice * 1.5) * 0.92);
    });
}

//-----------------------------------------------------------------------------
// Labyrinth: two chemicals, A fed in and B eating it (A + 2B -> 3B), diffuse
// at different rates; from a few seeds B spreads into winding ridges. Shaded
// as a relief of glazed terracotta.
//-----------------------------------------------------------------------------
namespace {

constexpr double feed = 0.0545, kill = 0.062, spread_a = 1.0, spread_b = 0.5;
constexpr int reaction_steps = 9000;

struct Chemicals {
    std::vector<double> a, b;
};

std::size_t wrap_cell(int x, int y)
{
    return std::size_t((y + H) % H) * W + (x + W) % W;
}

double laplacian(const std::vector<double>& v, int x, int y)
{
    double side = v[wrap_cell(x - 1, y)] + v[wrap_cell(x + 1, y)] + v[wrap_cell(x, y - 1)]
                + v[wrap_cell(x, y + 1)];
    double corner = v[wrap_cell(x - 1, y - 1)] + v[wrap_cell(x + 1, y - 1)]
                  + v[wrap_cell(x - 1, y + 1)] + v[wrap_cell(x + 1, y + 1)];
    return 0.2 * side + 0.05 * corner - v[wrap_cell(x, y)];
}

void react(const Chemicals& in, Chemicals& out)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::size_t i = wrap_cell(x, y);
            double a = in.a[i], b = in.b[i], abb = a * b * b;
            out.a[i] = clamp01(a + spread_a * laplacian(in.a, x, y) - abb + feed * (1 - a));
            out.b[i] = clamp01(b + spread_b * laplacian(in.b, x, y) + abb - (feed + kill) * b);
        }
}

Chemicals seeded()
{
    Chemicals c{std::vector<double>(std::size_t(W) * H, 1),
                std::vector<double>(std::size_t(W) * H, 0)};
    Rng rng{0x6ea7u};
    for (int seed = 0; seed < 24; ++seed) {
        int sx = int(rng_range(rng, 0, W)), sy = int(rng_range(rng, 0, H));
        for (int y = -3; y <= 3; ++y)
            for (int x = -3; x <= 3; ++x)
                c.b[wrap_cell(sx + x, sy + y)] = 1;
    }
    return c;
}

double height_at(const std::vector<double>& b, double x, double y)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double tx = x - x0, ty = y - y0;
    double top = b[wrap_cell(x0, y0)] * (1 - tx) + b[wrap_cell(x0 + 1, y0)] * tx;
    double bottom = b[wrap_cell(x0, y0 + 1)] * (1 - tx) + b[wrap_cell(x0 + 1, y0 + 1)] * tx;
    return (top * (1 - ty) + bottom * ty) * 3;
}

} // namespace

Image labyrinth()
{
    Chemicals now = seeded(), next = now;
    for (int step = 0; step < reaction_steps; ++step) {
        react(now, next);
        std::swap(now, next);
    }
    const V3 light = normalize(V3{-0.5, -0.6, 0.65});
    return render(W, H, 3, [&](double x, double y) {
        double h = height_at(now.b, x - 0.5, y - 0.5);
        double gx = height_at(now.b, x + 0.5, y - 0.5) - height_at(now.b, x - 1.5, y - 0.5);
        double gy = height_at(now.b, x - 0.5, y + 0.5) - height_at(now.b, x - 0.5, y - 1.5);
        V3 n = normalize(V3{-gx * 1.4, -gy * 1.4, 1});
        double diff = std::max(0.0, dot(n, light));
        double specular = std::pow(std::max(0.0, reflect(-light, n).z), 30);
        Rgb glaze = mix(rgb8(70, 120, 130), rgb8(230, 140, 90), smoothstep(0.2, 0.8, h));
        return glaze * (0.3 + 0.8 * diff) + Rgb{1, 0.95, 0.85} * (0.35 * specular);
    });
}

} // namespace pic
