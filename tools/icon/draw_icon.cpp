// The application icon: a bold "T2" in the scroller's red-to-yellow gradient
// with a black drop shadow on a dark ground. Every size is laid out on its own
// pixel grid (stems and bars on whole pixels, only the 2's diagonal smoothed),
// so the 16 px icon stays legible instead of being a blurred downscale.
//
// Writes, into the folder given as the only argument, for N in 16, 32, 48:
//   tavolin2-N-32.png  true colour with alpha
//   tavolin2-N-8.png   the same reduced to at most 256 colours
//   tavolin2-N-4.png   the same mapped onto a 16-colour palette
// icotool turns the nine into the .ico; the -32 ones are the hicolor icons.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// The scroller's gradient, top row to bottom row.
constexpr Rgb gradient_top = {158, 28, 12};
constexpr Rgb gradient_bottom = {208, 203, 87};
constexpr Rgb ground_top = {44, 34, 70};
constexpr Rgb ground_bottom = {18, 14, 30};

// One size's layout, in whole pixels: the letters span rows top..bottom, each
// stroke is `stroke` wide, the shadow falls `shadow` pixels down and right.
struct Layout {
    int size;
    int top, bottom, stroke, shadow;
    int t_left, t_right;     // the T's bar; its stem is centred under it
    int two_left, two_right; // the 2's box
    int two_turn;            // row where the 2's right stem turns into the diagonal
    int corner;              // transparent corner radius of the ground
};

constexpr std::array<Layout, 3> layouts = {{
    {16, 3, 13, 2, 1, 1, 7, 8, 14, 8, 0},
    {32, 6, 26, 4, 2, 2, 14, 17, 29, 15, 3},
    {48, 9, 39, 6, 3, 3, 21, 25, 43, 23, 5},
}};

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
bool in_letters(const Layout& l, double x, double y)
{
    const int s = l.stroke;
    const int stem = (l.t_left + l.t_right - s) / 2;
    if (in_rect(x, y, l.t_left, l.top, l.t_right, l.top + s) ||
        in_rect(x, y, stem, l.top, stem + s, l.bottom))
        return true;
    const int base = l.bottom - s;
    if (in_rect(x, y, l.two_left, l.top, l.two_right, l.top + s) ||
        in_rect(x, y, l.two_right - s, l.top, l.two_right, l.two_turn) ||
        in_rect(x, y, l.two_left, base, l.two_right, l.bottom))
        return true;
    const std::array<Point, 4> diagonal = {{
        {double(l.two_right - s), double(l.two_turn)},
        {double(l.two_right), double(l.two_turn)},
        {l.two_left + s * 1.5, double(base)},
        {double(l.two_left), double(base)},
    }};
    return in_quad(x, y, diagonal);
}

// Coverage of one pixel by the letters, 4 x 4 samples.
double coverage(const Layout& l, int px, int py, int dx)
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
    const int r = l.corner;
    if (r == 0)
        return true;
    const double cx = std::clamp(x + 0.5, double(r), double(l.size - r));
    const double cy = std::clamp(y + 0.5, double(r), double(l.size - r));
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

// Nearest palette entry by squared distance; transparent pixels stay as they are.
void map_to_palette(std::vector<std::uint8_t>& rgba, const std::vector<Rgb>& palette)
{
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0)
            continue;
        double best = 1e18;
        Rgb pick = palette[0];
        for (const Rgb& c : palette) {
            const double d = (c.r - rgba[i]) * (c.r - rgba[i]) +
                             (c.g - rgba[i + 1]) * (c.g - rgba[i + 1]) +
                             (c.b - rgba[i + 2]) * (c.b - rgba[i + 2]);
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
        if (!write_png(stem + "-32.png", l.size, rgba) || !write_png(stem + "-8.png", l.size, c256) ||
            !write_png(stem + "-4.png", l.size, c16))
            return 1;
    }
    return 0;
}
