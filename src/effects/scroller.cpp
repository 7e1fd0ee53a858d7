// The wave scroller. The text lives in scroll_grid as an image: 198 slices
// (pixel columns) of 26 cells (pixel rows). Every third frame one character is
// stamped into slices 189..195; every frame the strip moves three slices to the
// left and each lit cell is drawn as a 2 x 2 block with a 2 x 2 shadow, bent
// sideways by a fixed sine and up and down by one that travels with frame_phase.
#include "effects/scroller.h"

#include "data/scroll_text.h"
#include "data/scroller_font.h"
#include "draw/pixel.h"

#include <cmath>

// 3.14 rather than pi: 250 steps make 6.28 radians, just short of a period.
void build_sine_table(IntroState& s)
{
    for (int i = 0; i < sine_entries; ++i)
        s.sine_table[i] = int(30.0 * std::sin(i * 3.14 / 125.0));
}

void clear_scroll_grid(IntroState& s)
{
    for (auto& slice : s.scroll_grid)
        slice.fill(0);
}

// Font rows 2..14 fill two cells each, so letters stand double height; the
// colour runs from dark red at the top cell to dull yellow at the bottom. Bit 7
// lands in slice 189, bit 1 in slice 195; all seven slices are overwritten.
void stamp_glyph(IntroState& s)
{
    const unsigned ch = static_cast<unsigned char>(scroll_text[s.text_cursor]);
    const std::uint8_t* glyph = &scroller_font[ch * glyph_rows];

    for (int c = 0; c < grid_cells; ++c) {
        const unsigned bits = glyph[2 + c / 2];
        const int colour = pack_rgb(158 + 2 * c, 28 + 7 * c, 12 + 3 * c);
        for (int b = 1; b <= 7; ++b)
            s.scroll_grid[196 - b][c] = (bits >> b) & 1 ? colour : 0;
    }

    // The terminator is stamped as the blank glyph 0, then the text restarts.
    s.text_cursor = ch != 0 ? s.text_cursor + 1 : 0;
}

// A 2 x 2 block, top row first.
[[gnu::always_inline]] static inline void put_four(PixelRows rows, int x, int y, int colour)
{
    put_pixel(rows, x, y, colour);
    put_pixel(rows, x + 1, y, colour);
    put_pixel(rows, x, y + 1, colour);
    put_pixel(rows, x + 1, y + 1, colour);
}

// Nearly every block lies wholly inside the window. Spelling that case out
// lets the compiler see that all of put_pixel's tests pass there and drop
// them; blocks across the right edge keep every test. put_pixel still makes
// any test the compiler cannot prove, so this guard decides speed, never pixels.
[[gnu::always_inline]] static inline void put_block(PixelRows rows, int x, int y, int colour)
{
    if (unsigned(x) <= 318u && unsigned(y) <= 238u)
        put_four(rows, x, y, colour);
    else
        put_four(rows, x, y, colour);
}

// Ascending slices read slice s + 3 before anything overwrites it, so the shift
// needs no second buffer. Shadows go 20 right and 30 down of their letter; no
// letter lies more than 18 pixels right of a later-drawn one, so letters always
// end up above shadows.
void scroll_and_draw(IntroState& s)
{
    const int phase = s.frame_phase % sine_entries;
    const PixelRows rows = screen_rows();

    for (int sl = 0; sl <= 194; ++sl) {
        const auto& from = s.scroll_grid[sl + 3];
        auto& to = s.scroll_grid[sl];
        for (int c = 0; c < grid_cells; ++c) {
            const int v = from[c];
            to[c] = v;
            if (v == 0)
                continue;

            // sl + c never exceeds 219, so only the travelling wave wraps.
            const int dx = s.sine_table[sl + c];
            int wave = phase + sl + c;
            if (wave >= sine_entries)
                wave -= sine_entries;
            const int dy = s.sine_table[wave];
            const int x = sl + dx;
            const int y = c + dy;

            put_block(rows, x + 170, y + 150, 0);   // shadow
            put_block(rows, x + 150, y + 120, v);   // letter
        }
    }
}
