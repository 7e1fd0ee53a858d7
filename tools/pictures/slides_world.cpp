// Slides of places: a voxel landscape, a metal tunnel, a spiral galaxy, a
// sunset over water and a city at night.
//
// Index: voxel landscape - tunnel - galaxy - sunset - city
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

constexpr int W = slide_w, H = slide_h;

}   // namespace

// ---------------------------------------------------------------------------
// Voxel landscape: a height map drawn column by column, front to back, with
// a y-buffer, the way the old flight games did; at twice the size for smooth
// edges.
// ---------------------------------------------------------------------------
Image voxel_landscape()
{
    constexpr int map = 512, k = 2, bw = W * k, bh = H * k;
    constexpr double water = 0.3, relief = 48;   // relief: map cells per unit of height
    std::vector<double> height(map * map);
    std::vector<Rgb> colour(map * map);
    for (int y = 0; y < map; ++y)
        for (int x = 0; x < map; ++x) {
            double h = fbm(x / 64.0, y / 64.0, 7, 4242u, 8);
            height[y * map + x] = std::pow(h, 1.8) * 1.9;
        }
    const V3 sun = normalize(V3{-0.6, 0.5, 0.6});
    for (int y = 0; y < map; ++y)
        for (int x = 0; x < map; ++x) {
            double h = height[y * map + x];
            double hx = height[y * map + (x + 1) % map] - height[y * map + (x + map - 1) % map];
            double hy = height[((y + 1) % map) * map + x] - height[((y + map - 1) % map) * map + x];
            V3 n = normalize(V3{-hx * relief / 2, 1, -hy * relief / 2});
            double lit = 0.35 + 0.75 * std::max(0.0, dot(n, sun));
            double jitter = hash2(x, y, 9u) * 0.08;
            Rgb c = h < water + 0.02 ? rgb8(205, 185, 130)
                  : h < 0.55 ? mix(rgb8(70, 130, 45), rgb8(40, 90, 35), (h - water) / 0.25 + jitter)
                  : h < 0.85 ? mix(rgb8(95, 100, 60), rgb8(115, 100, 85), (h - 0.55) / 0.3)
                  : rgb8(240, 240, 250);
            if (h < water) c = mix(rgb8(40, 100, 160), rgb8(20, 50, 100), clamp01((water - h) * 6)), lit = 1;
            colour[y * map + x] = c * (lit + jitter);
        }
    // Bilinear between map cells, so the near slopes are smooth, not blocks.
    auto sample = [&](double x, double z, double* h) {
        double fx = std::floor(x), fz = std::floor(z), tx = x - fx, tz = z - fz;
        int x0 = int(fx) & (map - 1), z0 = int(fz) & (map - 1), x1 = (x0 + 1) & (map - 1), z1 = (z0 + 1) & (map - 1);
        auto lerp2 = [&](auto a, auto b, auto c, auto d) { return (a * (1 - tx) + b * tx) * (1 - tz) + (c * (1 - tx) + d * tx) * tz; };
        *h = std::max(water, lerp2(height[z0 * map + x0], height[z0 * map + x1], height[z1 * map + x0], height[z1 * map + x1]));
        return lerp2(colour[z0 * map + x0], colour[z0 * map + x1], colour[z1 * map + x0], colour[z1 * map + x1]);
    };
    auto sky = [&](double y) { return mix(rgb8(60, 90, 180), rgb8(250, 200, 170), std::pow(clamp01(y / (bh * 0.42)), 2.2)); };
    Image big = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) big.at(x, y) = sky(y);
    const double cam_x = 300, cam_z = 120, cam_h = 62, heading = 1.9, horizon = bh * 0.3, scale = bh * 0.8;
    for (int col = 0; col < bw; ++col) {
        double a = heading + (col / double(bw) - 0.5) * 1.1;
        double dx = std::cos(a), dz = std::sin(a);
        double ybuf = bh;
        for (double z = 1; z < 420; z *= 1.006) {
            double h;
            Rgb c = sample(cam_x + dx * z, cam_z + dz * z, &h);
            double top = horizon + (cam_h - h * relief) / z * scale;
            if (top < ybuf) {
                c = mix(c, rgb8(250, 200, 170), clamp01(std::pow(z / 420, 1.4)));
                for (int y = std::max(0, int(top)); y < int(ybuf); ++y) big.at(col, y) = c;
                ybuf = std::max(0.0, top);
            }
        }
    }
    return downsample(big, k);
}

// ---------------------------------------------------------------------------
// Tunnel: panelled metal rings running away to a bright far end.
// ---------------------------------------------------------------------------
Image tunnel()
{
    return render(W, H, 4, [](double x, double y) {
        double cx = x - W * 0.56, cy = y - H * 0.44;
        double r = std::sqrt(cx * cx + cy * cy) + 1e-6;
        double v = 180 / r, u = (std::atan2(cy, cx) / (2 * pi) + 0.5) * 16 + v * 0.35;   // the panels twist as they recede
        double fu = u - std::floor(u), fv = v - std::floor(v);
        double detail = clamp01(r / 14);   // far off, the panels blur into one tone
        double seam = std::max(smoothstep(0.08, 0.0, std::min(fu, 1 - fu)), smoothstep(0.1, 0.0, std::min(fv, 1 - fv)));
        bool odd = (int(std::floor(u)) + int(std::floor(v))) & 1;
        Rgb panel = (odd ? rgb8(80, 110, 150) : rgb8(60, 80, 120)) * (0.85 + 0.3 * hash2(int(std::floor(u)) & 15, int(std::floor(v)), 3u));
        // Light from above: panels facing down the tunnel's top are brighter.
        double facing = 0.6 + 0.4 * (-cy / r);
        Rgb c = mix(panel * facing, rgb8(15, 18, 30), seam * detail);
        // Every fourth ring is a glowing strip.
        int ring = int(std::floor(v));
        if ((ring & 3) == 0) c = mix(c, rgb8(255, 160, 60), smoothstep(0.35, 0.2, std::abs(fv - 0.5)) * detail);
        double depth = clamp01(std::pow(r / 90, 0.8));
        c = c * depth;
        // The far end: a white-blue glow.
        return c + rgb8(170, 210, 255) * std::exp(-r * 0.16) + rgb8(60, 40, 90) * std::exp(-r * 0.04);
    });
}

// ---------------------------------------------------------------------------
// Galaxy: two logarithmic spiral arms with dust lanes, seen at a tilt.
// ---------------------------------------------------------------------------
Image galaxy()
{
    Image img = render(W, H, 3, [](double x, double y) {
        double px = x - W / 2.0, py = y - H / 2.0;
        double a = -0.5, ca = std::cos(a), sa = std::sin(a);
        double u = px * ca - py * sa, v = (px * sa + py * ca) / 0.52;
        double r = std::sqrt(u * u + v * v) + 1e-6, th = std::atan2(v, u);
        double wobble = fbm(u * 0.06 + 10, v * 0.06 + 10, 4, 31u) * 1.3;
        double phase = th - std::log(r) * 2.3 + wobble;
        double arm = std::pow(0.5 + 0.5 * std::cos(2 * phase), 3);
        double dust = std::pow(0.5 + 0.5 * std::cos(2 * (phase + 0.45)), 10) * smoothstep(6, 18, r);
        double disc = std::exp(-r / 26);
        double core = std::exp(-r * r / 60);
        double clumps = fbm(u * 0.25, v * 0.25, 3, 57u);
        Rgb c = rgb8(120, 160, 255) * (disc * (0.25 + 1.4 * arm * (0.6 + 0.8 * clumps)));
        c = c + rgb8(255, 110, 170) * (disc * std::pow(arm, 6) * std::pow(clumps, 4) * 6);
        c = c * (1 - 0.75 * dust);
        c = c + rgb8(255, 225, 170) * (1.6 * core) + rgb8(255, 200, 140) * (0.4 * std::exp(-r / 9));
        return c + rgb8(4, 3, 12);
    });
    Rng rng{0x6a1a7u};
    for (int i = 0; i < 140; ++i) {
        int x = int(rng.range(1, W - 1)), y = int(rng.range(1, H - 1));
        double b = rng.unit();
        Rgb star = mix(rgb8(160, 170, 255), rgb8(255, 240, 220), rng.unit());
        double k = 0.15 + 0.85 * b * b * b;
        img.at(x, y) = img.at(x, y) + star * k;
        if (b > 0.9)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.at(x + dx, y + dy) = img.at(x + dx, y + dy) + star * (0.3 * k);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Sunset over water: a sky of bands and streaked clouds, hills, and the sea
// that mirrors it all in ripples with a glitter path under the sun.
// ---------------------------------------------------------------------------
Image sunset()
{
    constexpr double horizon = 68, sun_x = 78, sun_y = 60, sun_r = 13;
    auto sky = [&](double x, double y) {
        double t = clamp01(y / horizon);
        Rgb c = t < 0.55 ? mix(rgb8(40, 24, 90), rgb8(200, 70, 110), t / 0.55) : mix(rgb8(200, 70, 110), rgb8(255, 180, 80), (t - 0.55) / 0.45);
        double sx = x - sun_x, sy = y - sun_y, sd = std::sqrt(sx * sx + sy * sy);
        c = c + rgb8(255, 170, 90) * (0.7 * std::exp(-sd * 0.05));
        c = mix(c, rgb8(255, 245, 190), smoothstep(sun_r + 0.6, sun_r - 0.6, sd));
        double cloud = fbm(x * 0.018, y * 0.16, 5, 1234u);
        double streak = smoothstep(0.5, 0.7, cloud) * smoothstep(horizon, horizon - 10, y);
        Rgb cloud_colour = mix(rgb8(110, 40, 90), rgb8(255, 150, 110), clamp01(y / horizon + 0.3 * std::exp(-sd * 0.03)));
        return mix(c, cloud_colour, streak * 0.85);
    };
    auto hills = [](double x) {
        double right = smoothstep(70, 128, x) * (5 + 12 * fbm(x * 0.05, 3, 4, 99u));
        double left = smoothstep(40, 0, x) * (3 + 8 * fbm(x * 0.07, 7, 3, 98u));
        return horizon - std::max(right, left);
    };
    return render(W, H, 3, [&](double x, double y) {
        if (y < horizon) {
            if (y > hills(x)) return mix(rgb8(50, 20, 60), rgb8(90, 40, 80), (y - hills(x)) / 20);
            return sky(x, y);
        }
        double depth = (y - horizon) / (H - horizon);
        double ripple = (fbm(x * 0.05, y * 0.5 / (0.1 + depth), 3, 555u) - 0.5) * (3 + 26 * depth);
        double my = 2 * horizon - y + ripple * 0.6;
        double mx = x + ripple * 0.3;
        Rgb c = my > hills(mx) ? rgb8(40, 16, 50) : sky(mx, std::max(0.0, my));
        c = c * (0.72 - 0.25 * depth) + rgb8(10, 10, 40) * depth;
        // Glitter: bright wave crests in a widening path under the sun.
        double path = std::exp(-std::pow((x - sun_x) / (6 + 30 * depth), 2));
        double crest = smoothstep(0.62, 0.75, fbm(x * 0.3, y * 1.3 / (0.1 + depth), 2, 777u));
        return c + rgb8(255, 220, 150) * (path * crest * 1.1);
    });
}

// ---------------------------------------------------------------------------
// City at night: three rows of towers with lit windows under a moon, and
// their reflection in the harbour.
// ---------------------------------------------------------------------------
namespace {

struct Tower {
    double x0, x1, top;
};

std::vector<Tower> skyline(std::uint32_t seed, double low, double high, double min_w, double max_w)
{
    Rng rng{seed};
    std::vector<Tower> row;
    for (double x = -4; x < W + 4;) {
        double w = rng.range(min_w, max_w);
        row.push_back({x, x + w, rng.range(low, high)});
        x += w + rng.range(0, 2);
    }
    return row;
}

}   // namespace

Image city()
{
    constexpr double shore = 92;
    const std::vector<Tower> rows[3] = {skyline(0xc17a1u, 40, 70, 6, 14), skyline(0xc17a2u, 30, 66, 8, 16),
                                        skyline(0xc17a3u, 22, 70, 10, 20)};
    const Rgb tones[3] = {rgb8(46, 36, 84), rgb8(26, 20, 54), rgb8(10, 8, 24)};
    auto scene = [&](double x, double y) {
        double t = clamp01(y / shore);
        Rgb c = mix(rgb8(8, 8, 34), rgb8(90, 40, 100), t * t);
        double mx = x - 30, my = y - 22, md = std::sqrt(mx * mx + my * my);
        c = c + rgb8(200, 200, 255) * (0.35 * std::exp(-md * 0.12));
        c = mix(c, rgb8(240, 240, 225), smoothstep(8.6, 7.6, md));
        if (hash2(int(x), int(y), 5u) > 0.992 && y < 60) c = c + rgb8(200, 200, 230) * 0.6;
        for (int layer = 0; layer < 3; ++layer) {
            int index = 0;
            for (const Tower& tw : rows[layer]) {
                ++index;
                if (x < tw.x0 || x >= tw.x1 || y < tw.top) continue;
                Rgb wall = tones[layer] * (1 + 0.25 * ((x - tw.x0) / (tw.x1 - tw.x0) < 0.25 ? 1 : 0));
                c = wall;
                // Windows: a grid of small cells, some lit in warm colours.
                double pitch_x = 3 - layer * 0.4, pitch_y = 4 - layer * 0.6;
                double lx = (x - tw.x0 - 1.5) / pitch_x, ly = (y - tw.top - 2) / pitch_y;
                if (lx >= 0 && ly >= 0 && x < tw.x1 - 1.5 && lx - std::floor(lx) < 0.55 && ly - std::floor(ly) < 0.5) {
                    double h = hash2(int(lx) + index * 131, int(ly) + layer * 977, 0xc1u);
                    if (h < 0.42) c = mix(rgb8(255, 200, 90), rgb8(255, 240, 190), h / 0.42) * (0.55 + 0.25 * layer);
                }
            }
        }
        return c;
    };
    // The tallest front tower carries a red light on its mast.
    const Tower* tallest = &rows[2][0];
    for (const Tower& tw : rows[2]) if (tw.top < tallest->top && tw.x0 > 8 && tw.x1 < W - 8) tallest = &tw;
    const double mast_x = (tallest->x0 + tallest->x1) / 2, mast_top = tallest->top - 9;
    auto with_mast = [&](double x, double y) {
        Rgb c = scene(x, y);
        if (std::abs(x - mast_x) < 0.5 && y > mast_top && y < tallest->top) c = rgb8(10, 8, 24);
        double lx = x - mast_x, ly = y - mast_top;
        return c + rgb8(255, 40, 30) * std::exp(-(lx * lx + ly * ly) * 0.5);
    };
    return render(W, H, 3, [&](double x, double y) {
        if (y < shore) return with_mast(x, y);
        double depth = (y - shore) / (H - shore);
        double wave = (fbm(x * 0.08, y * 0.7, 3, 31337u) - 0.5) * (2 + 10 * depth);
        Rgb c = with_mast(x + wave * 0.5, 2 * shore - y + wave * 0.4);
        return c * (0.55 - 0.2 * depth) + rgb8(6, 8, 26) * 0.5;
    });
}

}   // namespace pic
