// SPDX-License-Identifier: MIT
// Colour packing in the two 16-bit layouts and the clipped pixel store.
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "support/fixtures.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Checks colour packing under two 16-bit channel layouts and the clipping of the pixel store.
// capture() hands a short-lived surface with the wanted masks to capture_pixel_format, and the
// packing calls that follow use that layout, so the capture must come first. The captured layout
// outlives a test, so both packing tests end by putting 5-6-5 back.
struct Layout {
    const char* name;
    Uint32 rmask, gmask, bmask;
};
constexpr Layout layout_565 = {"5-6-5", 0xf800, 0x07e0, 0x001f};
constexpr Layout layout_555 = {"5-5-5", 0x7c00, 0x03e0, 0x001f};

void capture(const Layout& l)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, l.rmask, l.gmask, l.bmask, 0);
    capture_pixel_format(s);
    SDL_FreeSurface(s);
}

int count_nonzero_bytes(SDL_Surface* s)
{
    int n = 0;
    const Uint8* p = static_cast<Uint8*>(s->pixels);
    // Goes by pitch, not width, so bytes in the row padding count too.
    for (int i = 0; i < s->pitch * s->h; ++i)
        n += p[i] != 0;
    return n;
}

} // namespace

TEST(PackRgb, PacksIntoTheCapturedLayout)
{
    // In 5-6-5, (158, 28, 12) becomes 158>>3 = 19, 28>>2 = 7 and 12>>3 = 1; in 5-5-5 green loses a
    // third bit, so 28>>3 = 3.
    struct Case {
        const Layout& layout;
        unsigned r, g, b;
        int expected;
    } cases[] = {
        {layout_565, 158, 28, 12, 19 << 11 | 7 << 5 | 1}, // low bits dropped from each channel
        {layout_565, 208, 203, 87, 26 << 11 | 50 << 5 | 10},
        {layout_565, 0, 0, 0, 0},
        {layout_565, 255, 255, 255, 0xffff},
        {layout_565, 0x1ff, 0x100, 0x3ff, 0xf81f}, // only the low 8 bits count
        {layout_555, 158, 28, 12, 19 << 10 | 3 << 5 | 1},
        {layout_555, 0, 0, 0, 0},
        {layout_555, 255, 255, 255, 0x7fff},
        {layout_555, 0x100, 0x1ff, 0x100, 0x03e0},
    };
    for (const Case& c : cases) {
        capture(c.layout);
        EXPECT_EQ(pack_rgb(c.r, c.g, c.b), c.expected)
            << c.layout.name << " (" << c.r << ", " << c.g << ", " << c.b << ")";
    }
    capture(layout_565);
}

TEST(PackRgb, ScrollerColoursNeverPackToBlack)
{
    for (const Layout& l : {layout_565, layout_555}) {
        capture(l);
        // A grid cell of 0 is unlit, so a colour packed to 0 would leave a hole in the letter.
        for (int c = 0; c < 26; ++c)
            EXPECT_NE(strip_colour(c), 0) << l.name << " cell " << c;
    }
    capture(layout_565);
}

TEST(PutPixel, ClipsAtEveryEdgeAndStoresLow16Bits)
{
    for (int pitch : {640, 704}) {
        SDL_Surface* s = make_screen(pitch);
        screen = s;

        // Without clipping, (window_width, 0) would land on the next row at pitch 640 and in the
        // padding at 704.
        const int outside[][2] = {{window_width, 0},
                                  {0, window_height},
                                  {-1, 5},
                                  {5, -1},
                                  {window_width, window_height},
                                  {INT_MIN, 0},
                                  {0, INT_MIN},
                                  {INT_MAX, INT_MAX},
                                  {-window_width, -window_height}};
        for (auto& p : outside)
            put_pixel(p[0], p[1], 0xffff);
        EXPECT_EQ(count_nonzero_bytes(s), 0) << "pitch " << pitch;

        put_pixel(0, 0, 0x1abcd);
        put_pixel(319, 239, 0xfffff00f);
        put_pixel(5, 7, 0x0842);
        EXPECT_EQ(pixel_at(s, 0, 0), 0xabcd) << "pitch " << pitch;
        EXPECT_EQ(pixel_at(s, 319, 239), 0xf00f) << "pitch " << pitch;
        EXPECT_EQ(pixel_at(s, 5, 7), 0x0842) << "pitch " << pitch;
        // Three stores of two bytes, with no zero byte among the values, make exactly 6.
        EXPECT_EQ(count_nonzero_bytes(s), 6) << "pitch " << pitch << ": a store touched padding";

        screen = nullptr;
        free_screen(s);
    }
}
