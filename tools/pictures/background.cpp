// SPDX-License-Identifier: MIT
// The background, 320 x 240: a night gradient with a few stars, the chrome
// "TAVOLIN 2" title in tube lettering on top, a copper bar under it, a bevelled
// frame for the slides at (10, 110), a calm blue ground for the scroller and a
// perspective grid below it. The title's strokes are drawn here, not taken
// from any font.
#include "picture.h"

#include <algorithm>

namespace pic {
namespace {

//-----------------------------------------------------------------------------
// Title lettering: each glyph is a few polylines on a 4 x 6 grid (y down);
// they are drawn as round tubes and shaded as chrome.
//-----------------------------------------------------------------------------
struct Pt {
    double x, y;
};
struct Seg {
    Pt a, b;
};

constexpr double title_scale = 7.2; // pixels per grid unit
constexpr double tube_radius = 0.52 * title_scale;
constexpr double title_slant = 0.22; // italic lean, grid units per unit of height
constexpr double title_top = 15;

using Polyline = std::vector<Pt>;

// The straight strokes of each letter; O and 2 take their curves from
// title_curve.
struct Stroke {
    int count;
    Pt p[4];
};
struct TitleGlyph {
    char c;
    double width;
    int strokes;
    Stroke stroke[2];
};
constexpr TitleGlyph title_glyphs[] = {
    {'T', 4, 2, {{2, {{0, 0}, {4, 0}}}, {2, {{2, 0}, {2, 6}}}}},
    {'A', 4, 2, {{3, {{0, 6}, {2, 0}, {4, 6}}}, {2, {{0.67, 4}, {3.33, 4}}}}},
    {'V', 4, 1, {{3, {{0, 0}, {2, 6}, {4, 0}}}}},
    {'L', 3.4, 1, {{3, {{0, 0}, {0, 6}, {3.4, 6}}}}},
    {'I', 0, 1, {{2, {{0, 0}, {0, 6}}}}},
    {'N', 3.6, 1, {{4, {{0, 6}, {0, 0}, {3.6, 6}, {3.6, 0}}}}},
    {'O', 4, 0, {}},
    {'2', 4, 0, {}},
    {' ', 0.6, 0, {}},
};

const TitleGlyph& title_glyph(char c)
{
    for (const TitleGlyph& g : title_glyphs)
        if (g.c == c)
            return g;
    return title_glyphs[8]; // unknown letters are spaces
}

// O is an ellipse; 2 a hook of 160 degrees of arc, a diagonal and its base.
Polyline title_curve(char c)
{
    Polyline line;
    if (c == 'O')
        for (int i = 0; i <= 24; ++i)
            line.push_back({2 + 2 * std::cos(i * pi / 12), 3 + 3 * std::sin(i * pi / 12)});
    if (c == '2') {
        for (int i = 0; i <= 10; ++i) {
            double a = (160 - 20.0 * i) * pi / 180;
            line.push_back({2 + 2 * std::cos(a), 2 - 2 * std::sin(a)});
        }
        line.push_back({0, 6});
        line.push_back({4, 6});
    }
    return line;
}

std::vector<Polyline> glyph(char c)
{
    const TitleGlyph& g = title_glyph(c);
    std::vector<Polyline> lines;
    for (int i = 0; i < g.strokes; ++i)
        lines.emplace_back(g.stroke[i].p, g.stroke[i].p + g.stroke[i].count);
    if (Polyline curve = title_curve(c); !curve.empty())
        lines.push_back(curve);
    return lines;
}

double glyph_width(char c)
{
    return title_glyph(c).width;
}

std::vector<Seg> title_segments()
{
    const char* text = "TAVOLIN 2";
    std::vector<Seg> segs;
    double pen = 0;
    for (const char* p = text; *p; ++p) {
        for (const auto& line : glyph(*p))
            for (std::size_t i = 1; i < line.size(); ++i) {
                auto place = [&](Pt q) { return Pt{pen + q.x + title_slant * (6 - q.y), q.y}; };
                segs.push_back({place(line[i - 1]), place(line[i])});
            }
        pen += glyph_width(*p) + 1.4;
    }
    // Centre the whole title in the window.
    double lo = 1e9, hi = -1e9;
    for (const Seg& s : segs)
        lo = std::min({lo, s.a.x, s.b.x}), hi = std::max({hi, s.a.x, s.b.x});
    double left = (window_width - (hi - lo) * title_scale) / 2 - lo * title_scale;
    for (Seg& s : segs) {
        s.a = {left + s.a.x * title_scale, title_top + s.a.y * title_scale};
        s.b = {left + s.b.x * title_scale, title_top + s.b.y * title_scale};
    }
    return segs;
}

// Distance from p to the nearest stroke, and the offset from that stroke's
// centre line (for the tube's normal).
double stroke_distance(const std::vector<Seg>& segs, Pt p, Pt* offset)
{
    double best = 1e9;
    for (const Seg& s : segs) {
        double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y;
        double t = ((p.x - s.a.x) * ex + (p.y - s.a.y) * ey) / (ex * ex + ey * ey);
        t = clamp01(t);
        double dx = p.x - (s.a.x + ex * t), dy = p.y - (s.a.y + ey * t);
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            if (offset)
                *offset = {dx, dy};
        }
    }
    return best;
}

// The chrome's surroundings: a pale sky above a sharp horizon, warm earth below.
Rgb chrome_environment(double up)
{
    if (up > 0)
        return mix(rgb8(150, 190, 255), rgb8(20, 40, 140), std::pow(up, 0.6));
    return mix(rgb8(255, 200, 90), rgb8(70, 20, 10), std::pow(-up, 0.5));
}

Rgb title_pixel(const std::vector<Seg>& segs, Pt p, Rgb ground)
{
    Pt off{};
    double d = stroke_distance(segs, p, &off);
    if (d < tube_radius) {
        double nx = off.x / tube_radius, ny = off.y / tube_radius;
        double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        // The view looks along -z; its reflection tells where the chrome looks.
        V3 n{nx, -ny, nz};
        V3 r = reflect(V3{0, 0, -1}, n);
        // The whole title bends its horizon a little for a rolling sheen.
        double up = r.y + 0.25 - 0.5 * (p.y - title_top) / (6 * title_scale);
        Rgb c = chrome_environment(std::clamp(up, -1.0, 1.0));
        double specular = std::pow(std::max(0.0, dot(r, normalize(V3{-0.5, 0.6, 0.7}))), 40);
        c = c * (0.55 + 0.45 * nz) + Rgb{1, 1, 1} * specular;
        return c;
    }
    if (d < tube_radius + 1.3)
        return mix(rgb8(0, 0, 8), ground, smoothstep(tube_radius, tube_radius + 1.3, d));
    // Drop shadow down and to the right.
    double sd = stroke_distance(segs, {p.x - 4, p.y - 5}, nullptr);
    double shade = 1 - 0.65 * (1 - smoothstep(tube_radius - 1, tube_radius + 2, sd));
    return ground * shade;
}

//-----------------------------------------------------------------------------
// Ground, stars, bar, frame and floor
//-----------------------------------------------------------------------------
constexpr double horizon_y = 207;

Rgb sky(double x, double y)
{
    Rgb top = rgb8(4, 3, 18), mid = rgb8(22, 18, 62), band = rgb8(28, 36, 88),
        low = rgb8(20, 44, 80);
    Rgb c = y < 100 ? mix(top, mid, y / 100)
          : y < 170 ? mix(mid, band, (y - 100) / 70)
                    : mix(band, low, (y - 170) / 37);
    // A soft glow behind the title.
    double gx = (x - 160) / 170, gy = (y - 40) / 45;
    c = c + rgb8(40, 14, 60) * std::exp(-2.2 * (gx * gx + gy * gy));
    return c;
}

Rgb floor_grid(double x, double y)
{
    double depth = 1 - (y - horizon_y) / (window_height - horizon_y); // 1 at the horizon
    Rgb c = mix(rgb8(26, 10, 44), rgb8(60, 18, 70), depth * depth);
    double z = 30.0 / (y - horizon_y + 0.35);
    double wx = (x - 236) * z / 60;
    double fz = z - std::floor(z), fx = wx - std::floor(wx);
    double width = 0.06 + 0.02 * z; // farther lines get thicker in world units
    double line = std::max(smoothstep(width, 0, std::min(fz, 1 - fz)),
                           smoothstep(0.05 * z, 0, std::min(fx, 1 - fx)));
    line *= std::exp(-0.05 * z);
    c = mix(c, rgb8(255, 70, 200), 0.8 * line);
    c = c + rgb8(160, 50, 150) * std::exp(-(y - horizon_y) * 0.45); // the glow on the horizon
    return c;
}

// The frame: a 5-pixel bevel around the slide.
constexpr double fx0 = slide_x - 5, fy0 = slide_y - 5, fx1 = slide_x + slide_width + 5,
                 fy1 = slide_y + slide_height + 5;

bool frame_pixel(double x, double y, Rgb* out)
{
    if (x < fx0 || x >= fx1 || y < fy0 || y >= fy1)
        return false;
    if (x >= slide_x && x < slide_x + slide_width && y >= slide_y && y < slide_y + slide_height) {
        *out = slide_ground(y - slide_y);
        return true;
    }
    double dl = x - fx0, dt = y - fy0, dr = fx1 - x, db = fy1 - y;
    double m = std::min({dl, dt, dr, db});
    double along = (x - fx0) / (fx1 - fx0) * 0.3 + (y - fy0) / (fy1 - fy0) * 0.2;
    Rgb c = m == dt ? rgb8(190, 196, 230)
          : m == dl ? rgb8(150, 156, 200)
          : m == dr ? rgb8(66, 62, 108)
                    : rgb8(44, 40, 80);
    c = c * (1.08 - along);
    if (m < 1)
        c = rgb8(6, 4, 16);
    // Inner rim: a dark line where the bevel meets the picture.
    double inner = std::min({x - (slide_x - 1), y - (slide_y - 1), slide_x + slide_width + 1 - x,
                             slide_y + slide_height + 1 - y});
    if (inner >= 0 && inner < 1)
        c = rgb8(0, 0, 0);
    *out = c;
    return true;
}

Rgb copper_bar(double x, double y, Rgb ground)
{
    double t = (y - 74) / 5;
    if (t < 0 || t > 1)
        return ground;
    double across = std::sin(t * pi);
    double fade = smoothstep(6, 60, x) * smoothstep(314, 260, x);
    Rgb hue = cos_palette(x / window_width * 0.7 + 0.05, {0.6, 0.4, 0.55}, {0.4, 0.4, 0.45},
                          {1, 1, 1}, {0.0, 0.15, 0.3});
    return mix(ground, hue * (0.4 + 0.7 * across), fade * across);
}

} // namespace

Rgb slide_ground(double y)
{
    return mix(rgb8(10, 8, 26), rgb8(16, 14, 38), y / slide_height);
}

Image make_background()
{
    std::vector<Seg> segs = title_segments();
    Image img = render(window_width, window_height, 4, [&](double x, double y) {
        Rgb c;
        if (frame_pixel(x, y, &c))
            return c;
        if (y >= horizon_y)
            return floor_grid(x, y);
        c = sky(x, y);
        if (y < 90) {
            c = copper_bar(x, y, c);
            c = title_pixel(segs, {x, y}, c);
        }
        return c;
    });
    // Stars: single soft dots in the sky above the title's bar and left of the
    // scroller, where they cannot get in the way of the letters.
    Rng rng{0x7a401u};
    for (int i = 0; i < 90; ++i) {
        int x = int(rng_range(rng, 2, 318)), y = int(rng_range(rng, 2, 100));
        double b = rng_unit(rng);
        if (stroke_distance(segs, {x + 0.5, y + 0.5}, nullptr) < tube_radius + 6)
            continue;
        if (y > 70 && y < 82)
            continue;
        if (x >= 140 && y > 86)
            continue;
        Rgb star = mix(rgb8(120, 130, 200), rgb8(255, 250, 230), b);
        double k = 0.25 + 0.75 * b * b;
        at(img, x, y) = mix(at(img, x, y), star, k);
        if (b > 0.85)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                at(img, x + dx, y + dy) = mix(at(img, x + dx, y + dy), star, 0.35 * k);
    }
    return img;
}

} // namespace pic
