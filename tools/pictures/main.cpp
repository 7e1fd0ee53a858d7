// SPDX-License-Identifier: MIT
// tavolin_pictures: renders the intro's background and sixteen slides into
// res/: back.dat a 16-bit 5-6-5 BMP, sl0.dat..sl15.dat 24-bit BMPs.
//
//   tavolin_pictures OUT_DIR            the seventeen .dat files
//   tavolin_pictures OUT_DIR PNG_DIR    also back.png, sl0.png..sl15.png,
//                                       sheet.png (the sixteen, 4 x 4),
//                                       half.png (the same at half strength
//                                       over the slide frame) and composite.png
//                                       (slide 0 on the background)
//
// The PNGs hold the dithered 5-6-5 pixels, so they show what the window shows.
#include "picture.h"

#include <array>
#include <cstdio>
#include <string>
#include <thread>

using namespace pic;

namespace {

using Pixels = std::vector<std::uint16_t>;

struct Rendered {
    Pixels background;
    std::array<Pixels, slide_count> slides;
};

// Each picture depends on nothing but its own code, so they render side by
// side; the bytes are the same whichever thread finishes first.
Rendered render_all()
{
    std::array<Image, slide_count> slides;
    Image background;
    std::vector<std::thread> workers;
    for (int i = 0; i < slide_count; ++i)
        workers.emplace_back([&slides, i] { slides[i] = make_slide(i); });
    workers.emplace_back([&background] { background = make_background(); });
    for (std::thread& t : workers)
        t.join();

    Rendered out;
    out.background = dither_565(background);
    for (int i = 0; i < slide_count; ++i)
        out.slides[i] = dither_565(slides[i], slide_x, slide_y);
    return out;
}

std::string slide_file(const std::string& dir, int i, const char* ext)
{
    return dir + "/sl" + std::to_string(i) + ext;
}

bool write_res(const std::string& dir, const Rendered& r)
{
    bool ok = write_bmp565(dir + "/back.dat", window_width, window_height, r.background);
    for (int i = 0; i < slide_count; ++i)
        ok &= write_bmp24(slide_file(dir, i, ".dat"), slide_width, slide_height, r.slides[i]);
    return ok;
}

//-----------------------------------------------------------------------------
// Looking at them
//-----------------------------------------------------------------------------
constexpr int sheet_gap = 4;
constexpr int sheet_w = 4 * slide_width + 5 * sheet_gap, sheet_h = 4 * slide_height + 5 * sheet_gap;
constexpr std::uint16_t sheet_ground = 2 << 11 | 4 << 5 | 6; // the frame's near-black

// One channel as SDL blends it: both values widened to 8 bits, the result cut
// back to the screen's bits.
unsigned blend_channel(unsigned s, unsigned d, int bits, int alpha)
{
    unsigned s8 = s << (8 - bits) | s >> (2 * bits - 8), d8 = d << (8 - bits);
    unsigned out = d8 + (((int(s8) - int(d8)) * alpha + 255) >> 8);
    return (out & 0xff) >> (8 - bits);
}

std::uint16_t blend_565(std::uint16_t s, std::uint16_t d, int alpha)
{
    unsigned r = blend_channel(s >> 11, d >> 11, 5, alpha);
    unsigned g = blend_channel((s >> 5) & 63, (d >> 5) & 63, 6, alpha);
    unsigned b = blend_channel(s & 31, d & 31, 5, alpha);
    return std::uint16_t(r << 11 | g << 5 | b);
}

// The sixteen in a 4 x 4 grid, each at `alpha` over the background's slide
// frame (255: as stored).
Pixels slide_sheet(const Rendered& r, int alpha)
{
    Pixels sheet(std::size_t(sheet_w) * sheet_h, sheet_ground);
    for (int i = 0; i < slide_count; ++i) {
        int left = sheet_gap + (i % 4) * (slide_width + sheet_gap);
        int top = sheet_gap + (i / 4) * (slide_height + sheet_gap);
        for (int y = 0; y < slide_height; ++y)
            for (int x = 0; x < slide_width; ++x) {
                std::uint16_t s = r.slides[i][std::size_t(y) * slide_width + x];
                std::uint16_t d =
                    r.background[std::size_t(slide_y + y) * window_width + slide_x + x];
                sheet[std::size_t(top + y) * sheet_w + left + x] = blend_565(s, d, alpha);
            }
    }
    return sheet;
}

Pixels composite(const Rendered& r)
{
    Pixels out = r.background;
    for (int y = 0; y < slide_height; ++y)
        for (int x = 0; x < slide_width; ++x)
            out[std::size_t(slide_y + y) * window_width + slide_x + x] =
                r.slides[0][std::size_t(y) * slide_width + x];
    return out;
}

bool write_pngs(const std::string& dir, const Rendered& r)
{
    bool ok = write_png565(dir + "/back.png", window_width, window_height, r.background);
    for (int i = 0; i < slide_count; ++i)
        ok &= write_png565(slide_file(dir, i, ".png"), slide_width, slide_height, r.slides[i]);
    ok &= write_png565(dir + "/sheet.png", sheet_w, sheet_h, slide_sheet(r, 255));
    ok &= write_png565(dir + "/half.png", sheet_w, sheet_h, slide_sheet(r, 128));
    ok &= write_png565(dir + "/composite.png", window_width, window_height, composite(r));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [PNG_DIR]\n", argv[0]);
        return 2;
    }
    Rendered r = render_all();
    bool ok = write_res(argv[1], r);
    if (argc == 3)
        ok &= write_pngs(argv[2], r);
    if (!ok) {
        std::fprintf(stderr, "%s: could not write the pictures\n", argv[0]);
        return 1;
    }
    return 0;
}
