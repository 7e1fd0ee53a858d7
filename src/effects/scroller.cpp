// SPDX-License-Identifier: MIT
// The wave scroller. The text lives in scroll_grid as an image: grid_slices
// slices (pixel columns) of grid_cells cells (pixel rows). Every scroll_step
// frames one character is stamped into slices first_entry_slice to
// last_entry_slice; every frame the strip moves scroll_step slices to the left
// and each lit cell is drawn as a 2 x 2 block with a 2 x 2 shadow, bent
// sideways by a fixed sine and up and down by one that travels with frame_phase.
#include "effects/scroller.h"

#include "colours.h"
#include "data/scroll_text.h"
#include "data/scroller_font.h"
#include "draw/pixel.h"

#include <cmath>

int strip_colour(int cell)
{
    const StripRgb c = strip_rgb(cell);
    return pack_rgb(c.r, c.g, c.b);
}

// 3.14 rather than pi: 250 steps make 6.28 radians, just short of a period.
void build_sine_table(ScrollerState& s)
{
    for (int i = 0; i < sine_entries; ++i)
        s.sine_table[i] = int(30.0 * std::sin(i * 3.14 / 125.0));
}

void reset_scroller(ScrollerState& s)
{
    s = {};
    build_sine_table(s);
}

// Font rows 2..14 fill two cells each, so letters stand double height. Bit 7
// lands in first_entry_slice, bit 1 in last_entry_slice; all seven slices are
// overwritten.
static_assert(last_entry_slice - first_entry_slice + 1 == 7 && last_entry_slice < grid_slices,
              "a glyph's bits 7 to 1 fill the entry slices, inside the grid");

void stamp_glyph(ScrollerState& s)
{
    const unsigned ch = static_cast<unsigned char>(scroll_text[s.text_cursor]);
    const std::uint8_t* glyph = &scroller_font[ch * glyph_rows];

    for (int c = 0; c < grid_cells; ++c) {
        const unsigned bits = glyph[2 + c / 2];
        const int colour = strip_colour(c);
        for (int b = 1; b <= 7; ++b)
            s.scroll_grid[last_entry_slice + 1 - b][c] = (bits >> b) & 1 ? colour : 0;
    }

    // The terminator is stamped as the blank glyph 0, then the text restarts.
    s.text_cursor = ch != 0 ? s.text_cursor + 1 : 0;
}

// A 2 x 2 block wholly inside the window, top row first: plain stores.
[[gnu::always_inline]] static inline void put_block_inside(PixelRows rows, int x, int y, int colour)
{
    store_pixel(rows, x, y, colour);
    store_pixel(rows, x + 1, y, colour);
    store_pixel(rows, x, y + 1, colour);
    store_pixel(rows, x + 1, y + 1, colour);
}

// A 2 x 2 block that may cross the window's edge: each pixel clipped alone.
[[gnu::always_inline]] static inline void put_block_clipped(PixelRows rows, int x, int y,
                                                            int colour)
{
    put_pixel(rows, x, y, colour);
    put_pixel(rows, x + 1, y, colour);
    put_pixel(rows, x, y + 1, colour);
    put_pixel(rows, x + 1, y + 1, colour);
}

// Nearly every block lies wholly inside the window and needs none of
// put_pixel's tests; only those across the right edge pay for them. One test
// of the top-left pixel (one short of the last column and row) covers all
// four; testing two corners instead made the scroller about one and a half
// times as slow.
[[gnu::always_inline]] static inline void put_block(PixelRows rows, int x, int y, int colour)
{
    if (unsigned(x) < unsigned(window_width - 1) && unsigned(y) < unsigned(window_height - 1))
        put_block_inside(rows, x, y, colour);
    else
        put_block_clipped(rows, x, y, colour);
}

// Ascending slices read slice s + scroll_step before anything overwrites it, so
// the shift needs no second buffer. No letter lies more than 18 pixels right of
// a later-drawn one, and shadows lie shadow_dx right of theirs, so letters
// always end up above shadows.
static_assert(last_shown_slice + grid_cells - 1 < sine_entries,
              "the bend's index sl + c never leaves the wave table");

void scroll_and_draw(ScrollerState& s, std::int32_t frame_phase)
{
    const int phase = frame_phase % sine_entries;
    const PixelRows rows = screen_rows();

    for (int sl = 0; sl <= last_shown_slice; ++sl) {
        const auto& from = s.scroll_grid[sl + scroll_step];
        auto& to = s.scroll_grid[sl];
        for (int c = 0; c < grid_cells; ++c) {
            const int v = from[c];
            to[c] = v;
            if (v == 0)
                continue;

            // Only the travelling wave wraps (the bend's sl + c stays in the table).
            const int dx = s.sine_table[sl + c];
            int wave = phase + sl + c;
            if (wave >= sine_entries)
                wave -= sine_entries;
            const int dy = s.sine_table[wave];
            const int x = strip_x + sl + dx;
            const int y = strip_y + c + dy;

            put_block(rows, x + shadow_dx, y + shadow_dy, 0);
            put_block(rows, x, y, v);
        }
    }
}
