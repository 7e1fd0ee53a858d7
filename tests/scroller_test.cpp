// SPDX-License-Identifier: MIT
// The wave scroller on its grid: the sine table, where a lit cell is drawn,
// the stamp, the strip's movement and what a character looks like on the way.
#include "data/scroll_text.h"
#include "data/scroller_font.h"
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Takes the scroller stage by stage: the sine table, drawing from a hand-filled grid, the stamp,
// and the stamp followed by shifts. The grid is the state they share: stamp_glyph writes a
// character into the slices at the right end and advances text_cursor, then scroll_and_draw moves
// the strip left by scroll_step slices and draws the lit cells. Tests set the grid or the cursor
// directly, so a stage can be checked without running the text up to it.
constexpr int heart = 3;

struct Scroller : IntroTest {
    ScrollerState& strip = s.scroller;

    // Shifts and draws without stamping, as on the two frames between stamps.
    void shift(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // The phase moves before the draw, so after shift() returns s.frame_phase is still the
            // phase of the last picture drawn. The position worked out at the end of the echo test
            // relies on this.
            s.frame_phase += 2;
            scroll_and_draw(strip, s.frame_phase);
        }
    }
};

} // namespace

TEST(SineTable, HasItsTellingRows)
{
    ScrollerState s;
    build_sine_table(s);
    // The expected rows fit 30 * sin(2 * pi * i / 250) cut toward zero: entry 4 is 3.01 and entry
    // 5 is 3.76, so both give 3. The peak falls between entries 62 and 63, which is why the table
    // stops at 29.
    const int first[] = {0, 0, 1, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.sine_table[i], first[i]) << i;
    for (int i = 53; i <= 72; ++i)
        EXPECT_EQ(s.sine_table[i], 29) << i;
    for (int i = 178; i <= 197; ++i)
        EXPECT_EQ(s.sine_table[i], -29) << i;
    EXPECT_EQ(s.sine_table[52], 28);
    EXPECT_EQ(s.sine_table[73], 28);
    // Cutting toward zero makes the crossing three entries wide: 0.75, 0 and -0.75 all become 0.
    // Rounding down would give -1 at 126.
    EXPECT_EQ(s.sine_table[124], 0);
    EXPECT_EQ(s.sine_table[125], 0);
    EXPECT_EQ(s.sine_table[126], 0);
    EXPECT_EQ(s.sine_table[127], -1);
    EXPECT_EQ(s.sine_table[128], -2);
    EXPECT_EQ(s.sine_table[249], 0);
    // With steps of at most 1, the x of neighbouring slices differs by 0 to 2, so their
    // two-pixel-wide blocks still touch and a letter does not tear.
    for (int i = 1; i < sine_entries; ++i)
        EXPECT_LE(std::abs(s.sine_table[i] - s.sine_table[i - 1]), 1) << i;
}

TEST_F(Scroller, OneLitCellDrawsItsShadowAndLetterBlocks)
{
    struct Case {
        int slice, cell, phase;
    } cases[] = {
        {0, 0, 253}, {60, 13, 501}, {125, 0, 1}, {150, 25, 999}, {192, 25, 249}, {100, 7, 2000001},
    };
    for (const Case& k : cases) {
        fill(grey);
        // The cell lit by the case before is still in the grid and would be drawn again.
        strip.scroll_grid = {};
        s.frame_phase = k.phase;
        // scroll_and_draw shifts before it draws, so the cell is set scroll_step slices to the
        // right of where it should appear.
        strip.scroll_grid[k.slice + scroll_step][k.cell] = 0x1234;
        scroll_and_draw(strip, s.frame_phase);

        const int x = strip_x + k.slice + strip.sine_table[k.slice + k.cell];
        // Only y depends on the phase. For slice 0, cell 0, phase 253 the index is 253 % 250 = 3,
        // so y is strip_y + 2 while x stays at strip_x.
        const int y = strip_y + k.cell + strip.sine_table[(k.phase + k.slice + k.cell) % 250];
        std::vector<std::pair<int, int>> lit;
        for (int py = 0; py < window_height; ++py)
            for (int px = 0; px < window_width; ++px) {
                const Uint16 v = at(px, py);
                const bool letter = px >= x && px <= x + 1 && py >= y && py <= y + 1;
                const int sx = x + shadow_dx, sy = y + shadow_dy;
                const bool shadow = px >= sx && px <= sx + 1 && py >= sy && py <= sy + 1;
                const Uint16 want = letter ? 0x1234 : shadow ? 0 : grey;
                if (v != want)
                    ADD_FAILURE() << "slice " << k.slice << " cell " << k.cell << " phase "
                                  << k.phase << ": pixel (" << px << ", " << py << ") is " << v
                                  << ", want " << want;
            }
        EXPECT_EQ(strip.scroll_grid[k.slice][k.cell], 0x1234);
    }
}

// Letters always cover shadows: the frame equals all shadows drawn first and
// all letters after, with every cell lit in its own colour.
TEST_F(Scroller, LettersLieAboveEveryShadow)
{
    SDL_Surface* layered = make_screen();
    for (int phase : {253, 377, 1001}) {
        fill(grey);
        SDL_FillRect(layered, nullptr, grey);
        s.frame_phase = phase;
        // Refilled for each phase because scroll_and_draw has moved the grid. Slices below
        // scroll_step are shifted out before drawing and need no colour. Slice 195, cell 25 gives
        // 195 * 26 + 25 = 5095, well below 0x8000, so the top bit keeps colours nonzero without
        // making two cells alike.
        for (int sl = scroll_step; sl < grid_slices; ++sl)
            for (int c = 0; c < grid_cells; ++c)
                strip.scroll_grid[sl][c] = 0x8000 | (sl * 26 + c);
        // The reference picture comes first, since scroll_and_draw changes the grid both are drawn
        // from.
        plain_draw(strip, phase, layered, Layers::shadows);
        plain_draw(strip, phase, layered, Layers::letters);
        scroll_and_draw(strip, s.frame_phase);
        int wrong = 0;
        for (int i = 0; i < window_width * window_height; ++i)
            wrong += at(i % window_width, i / window_width)
                  != pixel_at(layered, i % window_width, i / window_width);
        EXPECT_EQ(wrong, 0) << "phase " << phase;
    }
    free_screen(layered);
}

TEST_F(Scroller, StampWritesTheGlyphDoubleHeightInItsGradient)
{
    const int at_heart = text_index_of(heart);
    ASSERT_GE(at_heart, 0) << "the message has no heart";
    for (int c = 0; c < grid_cells; ++c)
        for (int sl = first_entry_slice; sl <= last_entry_slice; ++sl)
            strip.scroll_grid[sl][c] = 0x7777; // all of the entry is overwritten

    strip.text_cursor = std::size_t(at_heart);
    stamp_glyph(strip);

    EXPECT_EQ(grid_art(strip, 189, 7), heart_art);
    EXPECT_EQ(strip.text_cursor, std::size_t(at_heart) + 1);
    // The colour depends on the cell alone, so one lit column of the heart is enough to show the
    // gradient.
    for (int c = 8; c <= 17; ++c)
        EXPECT_EQ(strip.scroll_grid[first_entry_slice + 3][c], strip_colour(c)) << "cell " << c;
}

TEST_F(Scroller, TerminatorStampsBlankAndRestartsTheText)
{
    // Filled with a nonzero value so that blanks found later must have been written by the stamp.
    for (auto& slice : strip.scroll_grid)
        slice.fill(0x7777);
    // The cursor may rest on scroll_text_length, the terminator's own place, so a pass takes one
    // stamp more than the text has characters.
    strip.text_cursor = scroll_text_length - 1;
    stamp_glyph(strip);
    EXPECT_EQ(strip.text_cursor, scroll_text_length);
    stamp_glyph(strip); // the terminator
    EXPECT_EQ(strip.text_cursor, 0u);
    EXPECT_EQ(grid_art(strip, 189, 7), blank_art(7));
    EXPECT_NE(strip.scroll_grid[188][0], 0) << "slices left of the entry are not the stamp's";
}

// A stamp comes before the shift: in its own frame the glyph is already at
// 186..192, and the bit-1 column left behind in slice 195 echoes into 192 and
// then 189 until the next stamp.
TEST_F(Scroller, NewGlyphEntersMovedOnceAndEchoesItsLastColumn)
{
    strip.text_cursor = std::size_t(text_index_of(heart));
    const std::string last_column = [] {
        std::string a;
        // A row of heart_art is seven columns and a line break, 8 characters, so the last column
        // of row 2 is at 2 * 8 + 6 = 22.
        for (int i = 0; i < 26; ++i)
            a += std::string(heart_art).substr(i * 8 + 6, 1) + "\n";
        return a;
    }();

    stamp_glyph(strip);
    shift(1);
    EXPECT_EQ(grid_art(strip, 186, 7), heart_art);
    EXPECT_EQ(grid_art(strip, 193, 2), blank_art(2));
    EXPECT_EQ(grid_art(strip, 195, 1), last_column);

    // The glyph's own last column is now at 183 + 6 = 189, so the one found at 192 is a second
    // copy, fed from slice 195.
    shift(1);
    EXPECT_EQ(grid_art(strip, 183, 7), heart_art);
    EXPECT_EQ(grid_art(strip, 192, 1), last_column) << "first echo";

    shift(1);
    EXPECT_EQ(grid_art(strip, 180, 7), heart_art);
    EXPECT_EQ(grid_art(strip, 189, 1), last_column) << "echo moved on";
    EXPECT_EQ(grid_art(strip, 192, 1), last_column) << "second echo";

    // The echoes are drawn near the strip's right end.
    const int c = 12, sl = 192;
    const int x = strip_x + sl + strip.sine_table[sl + c];
    const int y = strip_y + c + strip.sine_table[(s.frame_phase + sl + c) % 250];
    EXPECT_GE(x, 305);
    // Reads the screen, not the grid, to show that the echo is really drawn.
    EXPECT_EQ(at(x, y), strip_colour(c));
}
