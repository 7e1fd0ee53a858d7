// SPDX-License-Identifier: MIT
// Slides of places: a voxel landscape, a spiral galaxy, a sunset over water
// and a sunlit reef under the sea.
//
// Index: voxel landscape - galaxy - sunset - reef
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

constexpr int W = slide_width, H = slide_height;

} // namespace

//-----------------------------------------------------------------------------
// Voxel landscape: a height map drawn column by column, front to back, with
// a y-buffer, the way the old flight games did; at twice the size for smooth
// edges.
//-----------------------------------------------------------------------------
namespace {

constexpr int map = 512;
constexpr double water = 0.3, relief = 48; // relief: map cells per unit of height

struct Terrain {
    std::vector<double> height;
    std::vector<Rgb> colour;
};

std::size_t cell(int x, int y)
{
    return std::size_t(y & (map - 1)) * map + (x & (map - 1));
}

Rgb ground_colour(double h, double jitter)
{
    if (h < water)
        return mix(rgb8(40, 100, 160), rgb8(20, 50, 100), clamp01((water - h) * 6));
    if (h < water + 0.02)
        return rgb8(205, 185, 130);
    if (h < 0.55)
        return mix(rgb8(70, 130, 45), rgb8(40, 90, 35), (h - water) / 0.25 + jitter);
    if (h < 0.85)
        return mix(rgb8(95, 100, 60), rgb8(115, 100, 85), (h - 0.55) / 0.3);
    return rgb8(240, 240, 250);
}

Terrain make_terrain()
{
    Terrain t{std::vector<double>(map * map), std::vector<Rgb>(map * map)};
    for (int y = 0; y < map; ++y)
        for (int x = 0; x < map; ++x)
            t.height[cell(x, y)] = std::pow(fbm(x / 64.0, y / 64.0, 7, 4242u, 8), 1.8) * 1.9;
    const V3 sun = normalize(V3{-0.6, 0.5, 0.6});
    for (int y = 0; y < map; ++y)
        for (int x = 0; x < map; ++x) {
            double h = t.height[cell(x, y)];
            double hx = t.height[cell(x + 1, y)] - t.height[cell(x - 1, y)];
            double hy = t.height[cell(x, y + 1)] - t.height[cell(x, y - 1)];
            V3 n = normalize(V3{-hx * relief / 2, 1, -hy * relief / 2});
            double jitter = hash2(x, y, 9u) * 0.08;
            double lit = h < water ? 1 : 0.35 + 0.75 * std::max(0.0, dot(n, sun));
            t.colour[cell(x, y)] = ground_colour(h, jitter) * (lit + jitter);
        }
    return t;
}

// Bilinear between map cells, so the near slopes are smooth, not blocks.
Rgb sample_terrain(const Terrain& t, double x, double z, double* h)
{
    double fx = std::floor(x), fz = std::floor(z), tx = x - fx, tz = z - fz;
    int x0 = int(fx), z0 = int(fz);
    std::size_t a = cell(x0, z0), b = cell(x0 + 1, z0), c = cell(x0, z0 + 1),
                d = cell(x0 + 1, z0 + 1);
    double wa = (1 - tx) * (1 - tz), wb = tx * (1 - tz), wc = (1 - tx) * tz, wd = tx * tz;
    double height = t.height[a] * wa + t.height[b] * wb + t.height[c] * wc + t.height[d] * wd;
    *h = std::max(water, height);
    return t.colour[a] * wa + t.colour[b] * wb + t.colour[c] * wc + t.colour[d] * wd;
}

constexpr Rgb voxel_haze{250 / 255.0, 200 / 255.0, 170 / 255.0};

// One screen column, nearest first: each map sample draws only what rises
// above everything drawn before it.
void voxel_column(Image& big, const Terrain& t, int col)
{
    const double cam_x = 300, cam_z = 120, cam_h = 62, heading = 1.9;
    const double horizon = big.h * 0.3, scale = big.h * 0.8, far = 420;
    double a = heading + (col / double(big.w) - 0.5) * 1.1;
    double dx = std::cos(a), dz = std::sin(a);
    double ybuf = big.h;
    for (double z = 1; z < far; z *= 1.006) {
        double h;
        Rgb c = sample_terrain(t, cam_x + dx * z, cam_z + dz * z, &h);
        double top = horizon + (cam_h - h * relief) / z * scale;
        if (top >= ybuf)
            continue;
        c = mix(c, voxel_haze, clamp01(std::pow(z / far, 1.4)));
        for (int y = std::max(0, int(top)); y < int(ybuf); ++y)
            at(big, col, y) = c;
        ybuf = std::max(0.0, top);
    }
}

} // namespace

Image voxel_landscape()
{
    constexpr int k = 2, bw = W * k, bh = H * k;
    const Terrain t = make_terrain();
    Image big = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            at(big, x, y) =
                mix(rgb8(60, 90, 180), voxel_haze, std::pow(clamp01(y / (bh * 0.42)), 2.2));
    for (int col = 0; col < bw; ++col)
        voxel_column(big, t, col);
    return downsample(big, k);
}

//-----------------------------------------------------------------------------
// Galaxy: two logarithmic spiral arms with dust lanes, seen close and at a
// tilt, before a faint nebula.
//-----------------------------------------------------------------------------
namespace {

Rgb spiral(double x, double y)
{
    double px = x - W * 0.5, py = y - H * 0.5;
    double a = -0.5, ca = std::cos(a), sa = std::sin(a);
    double u = (px * ca - py * sa) * 0.62, v = (px * sa + py * ca) / 0.56 * 0.62;
    double r = std::sqrt(u * u + v * v) + 1e-6, th = std::atan2(v, u);
    double wobble = fbm(u * 0.06 + 10, v * 0.06 + 10, 4, 31u) * 1.3;
    double phase = th - std::log(r) * 2.3 + wobble;
    double arm = std::pow(0.5 + 0.5 * std::cos(2 * phase), 3);
    double dust = std::pow(0.5 + 0.5 * std::cos(2 * (phase + 0.45)), 10) * smoothstep(6, 18, r);
    double disc = std::exp(-r / 30);
    double core = std::exp(-r * r / 70);
    double clumps = fbm(u * 0.25, v * 0.25, 3, 57u);
    Rgb c = rgb8(130, 170, 255) * (disc * (0.45 + 1.6 * arm * (0.6 + 0.8 * clumps)));
    c = c + rgb8(255, 110, 170) * (disc * std::pow(arm, 6) * std::pow(clumps, 4) * 7);
    c = c * (1 - 0.7 * dust);
    return c + rgb8(255, 225, 170) * (1.7 * core)
         + rgb8(255, 200, 140) * (0.55 * std::exp(-r / 11));
}

Rgb nebula(double x, double y)
{
    double n = fbm(x * 0.025 + 3, y * 0.025, 5, 0x9eb1u);
    double m = fbm(x * 0.03, y * 0.03 + 7, 4, 0x9eb2u);
    return rgb8(90, 30, 80) * (0.6 * smoothstep(0.4, 0.8, n))
         + rgb8(30, 60, 110) * (0.5 * smoothstep(0.45, 0.85, m)) + rgb8(6, 5, 16);
}

} // namespace

Image galaxy()
{
    Image img = render(W, H, 3, [](double x, double y) { return spiral(x, y) + nebula(x, y); });
    Rng rng{0x6a1a7u};
    for (int i = 0; i < 120; ++i) {
        int x = int(rng_range(rng, 1, W - 1)), y = int(rng_range(rng, 1, H - 1));
        double b = rng_unit(rng);
        Rgb star = mix(rgb8(160, 170, 255), rgb8(255, 240, 220), rng_unit(rng));
        double k = 0.15 + 0.85 * b * b * b;
        at(img, x, y) = at(img, x, y) + star * k;
        if (b < 0.9)
            continue;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            at(img, x + dx, y + dy) = at(img, x + dx, y + dy) + star * (0.3 * k);
    }
    return img;
}

//-----------------------------------------------------------------------------
// Sunset over water: a sky of bands and streaked clouds, hills, and the sea
// that mirrors it all in ripples with a glitter path under the sun.
//-----------------------------------------------------------------------------
namespace {

constexpr double horizon = 68, sun_x = 78, sun_y = 60, sun_r = 13;

Rgb sunset_sky(double x, double y)
{
    double t = clamp01(y / horizon);
    Rgb c = t < 0.55 ? mix(rgb8(40, 24, 90), rgb8(200, 70, 110), t / 0.55)
                     : mix(rgb8(200, 70, 110), rgb8(255, 180, 80), (t - 0.55) / 0.45);
    double sx = x - sun_x, sy = y - sun_y, sd = std::sqrt(sx * sx + sy * sy);
    c = c + rgb8(255, 170, 90) * (0.7 * std::exp(-sd * 0.05));
    c = mix(c, rgb8(255, 245, 190), smoothstep(sun_r + 0.6, sun_r - 0.6, sd));
    double cloud = fbm(x * 0.018, y * 0.16, 5, 1234u);
    double streak = smoothstep(0.5, 0.7, cloud) * smoothstep(horizon, horizon - 10, y);
    double warm = clamp01(y / horizon + 0.3 * std::exp(-sd * 0.03));
    return mix(c, mix(rgb8(110, 40, 90), rgb8(255, 150, 110), warm), streak * 0.85);
}

double hills(double x)
{
    double right = smoothstep(70, 128, x) * (5 + 12 * fbm(x * 0.05, 3, 4, 99u));
    double left = smoothstep(40, 0, x) * (3 + 8 * fbm(x * 0.07, 7, 3, 98u));
    return horizon - std::max(right, left);
}

Rgb sea(double x, double y)
{
    double depth = (y - horizon) / (H - horizon);
    double ripple = (fbm(x * 0.05, y * 0.5 / (0.1 + depth), 3, 555u) - 0.5) * (3 + 26 * depth);
    double my = 2 * horizon - y + ripple * 0.6, mx = x + ripple * 0.3;
    Rgb c = my > hills(mx) ? rgb8(40, 16, 50) : sunset_sky(mx, std::max(0.0, my));
    c = c * (0.72 - 0.25 * depth) + rgb8(10, 10, 40) * depth;
    // Glitter: bright wave crests in a widening path under the sun.
    double path = std::exp(-std::pow((x - sun_x) / (6 + 30 * depth), 2));
    double crest = smoothstep(0.62, 0.75, fbm(x * 0.3, y * 1.3 / (0.1 + depth), 2, 777u));
    return c + rgb8(255, 220, 150) * (path * crest * 1.1);
}

} // namespace

Image sunset()
{
    return render(W, H, 3, [](double x, double y) {
        if (y >= horizon)
            return sea(x, y);
        if (y > hills(x))
            return mix(rgb8(50, 20, 60), rgb8(90, 40, 80), (y - hills(x)) / 20);
        return sunset_sky(x, y);
    });
}

//-----------------------------------------------------------------------------
// Reef: sunlight through the waves, shafts of light, rippling caustics on the
// sand, coral and weed, and a shoal of fish passing.
//-----------------------------------------------------------------------------
namespace {

constexpr double sand_y = 86;

// Caustics: the bright net the waves focus on the floor, as the sharp ridges
// where a warped sine field folds over.
double caustic(double x, double y)
{
    double px = x * 0.11, py = y * 0.11, sum = 0;
    for (int i = 1; i <= 4; ++i) {
        double t = 1.7 * i;
        double qx = px + std::cos(t - px) + std::sin(t + py);
        double qy = py + std::sin(t - py) + std::cos(t + px);
        sum +=
            1 / std::sqrt((std::sin(qx) * std::sin(qx) + std::cos(qy) * std::cos(qy)) * 40 + 0.3);
        px = qx * 0.7, py = qy * 0.7;
    }
    return std::pow(clamp01(sum * 0.32 - 0.35), 2.2);
}

double light_shafts(double x, double y)
{
    // Rays fan out from a point above the surface.
    double a = std::atan2(x - 80, y + 60);
    double n = fbm(a * 9 + 4, 0.5, 3, 0x5aa7u);
    return smoothstep(0.45, 0.8, n) * std::exp(-y * 0.012);
}

Rgb open_water(double x, double y)
{
    Rgb c = mix(rgb8(120, 220, 230), rgb8(10, 70, 110), std::pow(clamp01(y / H), 0.8));
    double surface = std::exp(-y * 0.2) * (0.6 + 0.4 * std::sin(x * 0.35 + std::sin(x * 0.13) * 3));
    return c + rgb8(200, 255, 250) * (0.45 * light_shafts(x, y) + 0.5 * surface);
}

Rgb sand(double x, double y)
{
    double depth = (y - sand_y) / (H - sand_y);
    double dunes = fbm(x * 0.05, y * 0.2, 4, 0x5a4du);
    Rgb c = mix(rgb8(150, 160, 130), rgb8(210, 200, 150), depth) * (0.8 + 0.35 * dunes);
    return c + rgb8(230, 255, 230) * (0.7 * caustic(x, y * 2.2) * (0.4 + 0.6 * depth));
}

// A fish seen from the side: an ellipse of a body, a forked tail, an eye.
double fish(double x, double y, double fx, double fy, double size, Rgb* colour)
{
    double u = (x - fx) / size, v = (y - fy) / size;
    double body = u * u / 1.0 + v * v / 0.28;
    double tail = (u > 0.9 && u < 1.55 && std::abs(v) < (u - 0.8) * 0.8) ? 0.5 : 2;
    double eye = (u + 0.55) * (u + 0.55) + (v + 0.08) * (v + 0.08);
    *colour = eye < 0.012 ? rgb8(10, 20, 30)
                          : mix(rgb8(255, 170, 40), rgb8(255, 240, 200), clamp01(-v * 2));
    return std::min(body, tail);
}

// Fish in a loose shoal, each a little off its place in the line.
struct FishSpot {
    double x, y, size;
};
constexpr FishSpot shoal[7] = {
    {28, 34, 5.5}, {44, 26, 4.5}, {40, 44, 5.0}, {58, 36, 4.2},
    {66, 22, 3.6}, {76, 40, 3.8}, {88, 30, 3.2},
};

// Weed: wavy strands rising from the floor.
double weed(double x, double y, double root_x, double height, double sway)
{
    if (y > sand_y + 4 || y < sand_y + 4 - height)
        return 1e9;
    double up = (sand_y + 4 - y) / height;
    double centre = root_x + std::sin(up * 5 + sway) * 4 * up;
    return std::abs(x - centre) - 1.6 * (1 - 0.6 * up);
}

Rgb reef_pixel(double x, double y)
{
    Rgb c = y < sand_y + 3 * std::sin(x * 0.07) ? open_water(x, y) : sand(x, y);
    // A rock with coral on the right.
    double rx = (x - 104) / 26, ry = (y - 98) / 18;
    double rock = rx * rx + ry * ry + 0.3 * fbm(x * 0.1, y * 0.1, 3, 0x40c4u);
    if (rock < 1)
        c = mix(rgb8(110, 80, 90), rgb8(220, 110, 120), clamp01(1.3 - rock))
          * (0.7 + 0.6 * fbm(x * 0.4, y * 0.4, 2, 0xc0a1u));
    for (int i = 0; i < 5; ++i) {
        double height = 26 + 9 * hash2(i, 1, 0x3eedu);
        double d = weed(x, y, 12 + i * 13.0, height, i * 1.3);
        double up = clamp01((sand_y + 4 - y) / height);
        Rgb green = mix(rgb8(30, 110, 60), rgb8(150, 220, 90), hash2(i, 2, 0x3eedu));
        if (d < 0)
            c = green * (0.6 + 0.5 * up) * (0.8 + 0.4 * smoothstep(-1.6, 0, -d));
    }
    for (const FishSpot& f : shoal) {
        Rgb colour;
        if (fish(x, y, f.x, f.y, f.size, &colour) < 1)
            c = colour;
    }
    // Farther from the surface, more of the water's own colour.
    return mix(c, rgb8(20, 90, 120), 0.25 * clamp01(y / H));
}

} // namespace

Image reef()
{
    return render(W, H, 3, reef_pixel);
}

} // namespace pic
