// SPDX-License-Identifier: MIT
// The application icon: a bold "T2" in the scroller's red-to-yellow gradient
// with a black drop shadow on a dark ground. Every size is laid out on its own
// pixel grid (stems and bars on whole pixels, only the 2's diagonal smoothed),
// so the 16 px icon stays legible instead of being a blurred downscale. The
// 48 px layout is also the scalable design: the 128 to 512 px icons and the
// SVG are that layout enlarged, its edges smoothed rather than on whole pixels.
//
// Writes, into the folder given as the only argument, for N in 16, 32, 48:
//   tavolin2-N-32.png  true colour with alpha
//   tavolin2-N-8.png   the same reduced to at most 256 colours
//   tavolin2-N-4.png   the same mapped onto a 16-colour palette
// and tavolin2-N-32.png for N in 128, 192, 256, 512, and tavolin2.svg.
// icotool turns the nine small ones into the .ico; the -32 ones are the
// hicolor icons, and 192 and 512 the sizes an installed web page asks for.
//
// Index
//   Shapes                   the T and the 2 as rectangles and quadrilaterals
//   Pixels                   coverage, the gradients, one size drawn
//   Palettes and PNG files   the 8-bit and 4-bit reductions
//   The SVG                  the 48 px design as outlines and gradients
//   Writing the files        every size, then main
#include "colours.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// The scroller's gradient, top row to bottom row.
constexpr Rgb icon_rgb(StripRgb c)
{
    return {double(c.r), double(c.g), double(c.b)};
}
constexpr Rgb gradient_top = icon_rgb(strip_top);
constexpr Rgb gradient_bottom = icon_rgb(strip_bottom);
constexpr Rgb ground_top = {44, 34, 70};
constexpr Rgb ground_bottom = {18, 14, 30};

// One size's layout, in whole pixels: the letters span rows top..bottom, each
// stroke is `stroke` wide, the shadow falls `shadow` pixels down and right.
// Whole numbers in the hand-tuned sizes; the enlarged ones have fractions.
struct Layout {
    int size;
    double top, bottom, stroke, shadow;
    double t_left, t_right;     // the T's bar; its stem is centred under it
    double two_left, two_right; // the 2's box
    double two_turn;            // row where the 2's right stem turns into the diagonal
    double corner;              // transparent corner radius of the ground
};

constexpr std::array<Layout, 3> layouts = {{
    {16, 3, 13, 2, 1, 1, 7, 8, 14, 8, 0},
    {32, 6, 26, 4, 2, 2, 14, 17, 29, 15, 3},
    {48, 9, 39, 6, 3, 3, 21, 25, 43, 23, 5},
}};
constexpr const Layout& design = layouts[2];

constexpr Layout enlarged(int size)
{
    const double k = double(size) / design.size;
    return {size,
            design.top * k,
            design.bottom * k,
            design.stroke * k,
            design.shadow * k,
            design.t_left * k,
            design.t_right * k,
            design.two_left * k,
            design.two_right * k,
            design.two_turn * k,
            design.corner * k};
}

constexpr std::array<Layout, 4> large_layouts = {
    {enlarged(128), enlarged(192), enlarged(256), enlarged(512)}};

//-----------------------------------------------------------------------------
// Shapes
//-----------------------------------------------------------------------------

struct Point {
    double x, y;
};

bool in_rect(double x, double y, double x0, double y0, double x1, double y1)
{
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Convex quadrilateral, points in order.
bool in_quad(double x, double y, const std::array<Point, 4>& q)
{
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        pos |= cross > 0;
        neg |= cross < 0;
    }
    return !(pos && neg);
}

// Whether (x, y), in pixel units, lies inside the letters.
double stem_left(const Layout& l)
{
    return (l.t_left + l.t_right - l.stroke) / 2;
}

bool in_letters(const Layout& l, double x, double y)
{
    const double s = l.stroke;
    const double stem = stem_left(l);
    if (in_rect(x, y, l.t_left, l.top, l.t_right, l.top + s)
        || in_rect(x, y, stem, l.top, stem + s, l.bottom))
        return true;
    const double base = l.bottom - s;
    if (in_rect(x, y, l.two_left, l.top, l.two_right, l.top + s)
        || in_rect(x, y, l.two_right - s, l.top, l.two_right, l.two_turn)
        || in_rect(x, y, l.two_left, base, l.two_right, l.bottom))
        return true;
    const std::array<Point, 4> diagonal = {{
        {l.two_right - s, l.two_turn},
        {l.two_right, l.two_turn},
        {l.two_left + s * 1.5, base},
        {l.two_left, base},
    }};
    return in_quad(x, y, diagonal);
}

//-----------------------------------------------------------------------------
// Pixels
//-----------------------------------------------------------------------------

// Coverage of one pixel by the letters, 4 x 4 samples.
double coverage(const Layout& l, int px, int py, double dx)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += in_letters(l, px - dx + (sx + 0.5) / 4, py - dx + (sy + 0.5) / 4);
    return hits / 16.0;
}

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool in_ground(const Layout& l, int x, int y)
{
    const double r = l.corner;
    if (r == 0)
        return true;
    const double cx = std::clamp(x + 0.5, r, l.size - r);
    const double cy = std::clamp(y + 0.5, r, l.size - r);
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
}

std::vector<std::uint8_t> draw(const Layout& l)
{
    std::vector<std::uint8_t> rgba(l.size * l.size * 4, 0);
    for (int y = 0; y < l.size; ++y) {
        for (int x = 0; x < l.size; ++x) {
            std::uint8_t* p = &rgba[(y * l.size + x) * 4];
            if (!in_ground(l, x, y))
                continue;
            Rgb c = mix(ground_top, ground_bottom, y / double(l.size - 1));
            c = mix(c, {0, 0, 0}, coverage(l, x, y, l.shadow));
            const double t = std::clamp((y - l.top) / double(l.bottom - l.top - 1), 0.0, 1.0);
            c = mix(c, mix(gradient_top, gradient_bottom, t), coverage(l, x, y, 0));
            p[0] = std::uint8_t(std::lround(c.r));
            p[1] = std::uint8_t(std::lround(c.g));
            p[2] = std::uint8_t(std::lround(c.b));
            p[3] = 255;
        }
    }
    return rgba;
}

//-----------------------------------------------------------------------------
// Palettes and PNG files
//-----------------------------------------------------------------------------

// Nearest palette entry by squared distance; transparent pixels stay as they are.
void map_to_palette(std::vector<std::uint8_t>& rgba, const std::vector<Rgb>& palette)
{
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0)
            continue;
        double best = 1e18;
        Rgb pick = palette[0];
        for (const Rgb& c : palette) {
            const double d = (c.r - rgba[i]) * (c.r - rgba[i])
                           + (c.g - rgba[i + 1]) * (c.g - rgba[i + 1])
                           + (c.b - rgba[i + 2]) * (c.b - rgba[i + 2]);
            if (d < best)
                best = d, pick = c;
        }
        rgba[i] = std::uint8_t(pick.r);
        rgba[i + 1] = std::uint8_t(pick.g);
        rgba[i + 2] = std::uint8_t(pick.b);
    }
}

// 16 colours (one index is left for the transparent corners): black, five
// ground shades, ten gradient steps.
std::vector<Rgb> palette_16()
{
    std::vector<Rgb> p = {{0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const Rgb c = mix(ground_top, ground_bottom, i / 4.0);
        p.push_back({std::round(c.r), std::round(c.g), std::round(c.b)});
    }
    for (int i = 0; i < 9; ++i) {
        const Rgb c = mix(gradient_top, gradient_bottom, i / 8.0);
        p.push_back({std::round(c.r), std::round(c.g), std::round(c.b)});
    }
    return p;
}

// 255 colours: a 7 x 9 x 4 cube (red, green, blue levels) is 252, plus the
// three end colours exactly.
std::vector<Rgb> palette_256()
{
    std::vector<Rgb> p;
    for (int r = 0; r < 7; ++r)
        for (int g = 0; g < 9; ++g)
            for (int b = 0; b < 4; ++b)
                p.push_back({std::round(r * 255 / 6.0), std::round(g * 255 / 8.0),
                             std::round(b * 255 / 3.0)});
    p.push_back(gradient_top);
    p.push_back(gradient_bottom);
    p.push_back(ground_top);
    return p;
}

bool write_png(const std::string& path, int size, const std::vector<std::uint8_t>& rgba)
{
    if (stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) == 0) {
        std::fprintf(stderr, "draw_icon: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// The SVG
//-----------------------------------------------------------------------------

// The design as SVG, in the 48 px grid: the same ground, shadow and letters,
// the two gradients running between the pixel rows draw() blends between.
// Each letter is one outline, so no seam shows where its strokes meet.
std::string svg_number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string svg_colour(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(c.r), int(c.g), int(c.b));
    return text;
}

std::string svg_polygon(std::initializer_list<Point> points)
{
    std::string text = "      <polygon points=\"";
    for (const Point& p : points)
        text += svg_number(p.x) + "," + svg_number(p.y) + " ";
    text.back() = '"';
    return text + "/>\n";
}

std::string svg_gradient(const char* id, double y1, double y2, Rgb from, Rgb to)
{
    return std::string("    <linearGradient id=\"") + id
         + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" + svg_number(y1)
         + "\" x2=\"0\" y2=\"" + svg_number(y2) + "\">\n" + "      <stop offset=\"0\" stop-color=\""
         + svg_colour(from) + "\"/>\n" + "      <stop offset=\"1\" stop-color=\"" + svg_colour(to)
         + "\"/>\n" + "    </linearGradient>\n";
}

std::string svg_text(const Layout& l)
{
    const double s = l.stroke, stem = stem_left(l), base = l.bottom - s;
    const double top = l.top, bottom = l.bottom, left = l.two_left, right = l.two_right;
    const std::string size = svg_number(l.size), shadow = svg_number(l.shadow);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
         + size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size
         + "\">\n"
           "  <defs>\n"
         + svg_gradient("ground", 0.5, l.size - 0.5, ground_top, ground_bottom)
         + svg_gradient("letters", top + 0.5, bottom - 0.5, gradient_top, gradient_bottom)
         + "    <g id=\"shape\">\n"
         + svg_polygon({{l.t_left, top},
                        {l.t_right, top},
                        {l.t_right, top + s},
                        {stem + s, top + s},
                        {stem + s, bottom},
                        {stem, bottom},
                        {stem, top + s},
                        {l.t_left, top + s}})
         + svg_polygon({{left, top},
                        {right, top},
                        {right, l.two_turn},
                        {left + s * 1.5, base},
                        {right, base},
                        {right, bottom},
                        {left, bottom},
                        {left, base},
                        {right - s, l.two_turn},
                        {right - s, top + s},
                        {left, top + s}})
         + "    </g>\n"
           "  </defs>\n"
           "  <rect width=\""
         + size + "\" height=\"" + size + "\" rx=\"" + svg_number(l.corner)
         + "\" fill=\"url(#ground)\"/>\n"
           "  <use xlink:href=\"#shape\" transform=\"translate("
         + shadow + " " + shadow
         + ")\" fill=\"#000000\"/>\n"
           "  <use xlink:href=\"#shape\" fill=\"url(#letters)\"/>\n"
           "</svg>\n";
}

//-----------------------------------------------------------------------------
// Writing the files
//-----------------------------------------------------------------------------

bool write_text(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "draw_icon: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icon OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Rgb> p16 = palette_16(), p256 = palette_256();
    for (const Layout& l : layouts) {
        const std::string stem = folder + "/tavolin2-" + std::to_string(l.size);
        std::vector<std::uint8_t> rgba = draw(l);
        std::vector<std::uint8_t> c256 = rgba, c16 = rgba;
        map_to_palette(c256, p256);
        map_to_palette(c16, p16);
        if (!write_png(stem + "-32.png", l.size, rgba) || !write_png(stem + "-8.png", l.size, c256)
            || !write_png(stem + "-4.png", l.size, c16))
            return 1;
    }
    for (const Layout& l : large_layouts)
        if (!write_png(folder + "/tavolin2-" + std::to_string(l.size) + "-32.png", l.size, draw(l)))
            return 1;
    return write_text(folder + "/tavolin2.svg", svg_text(design)) ? 0 : 1;
}
