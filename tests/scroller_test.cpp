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

constexpr Uint16 grey = 0x4208;
constexpr int heart = 3;

struct Scroller : ::testing::Test {
    IntroState s;
    SDL_Surface* surface = nullptr;

    void SetUp() override
    {
        surface = make_screen();
        reset_effects(s);
        attach_screen(surface);
        fill(grey);
    }
    void TearDown() override
    {
        screen = nullptr;
        SDL_FreeSurface(surface);
    }
    void fill(Uint16 v)
    {
        SDL_FillRect(surface, nullptr, v);
    }
    Uint16 at(int x, int y) const
    {
        return reinterpret_cast<Uint16*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch)[x];
    }
    int colour_of_cell(int c) const
    {
        return pack_rgb(158 + 2 * c, 28 + 7 * c, 12 + 3 * c);
    }
    // Shifts and draws without stamping, as on the two frames between stamps.
    void shift(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            s.frame_phase += 2;
            scroll_and_draw(s.scroller, s.frame_phase);
        }
    }
};

} // namespace

TEST(SineTable, HasItsTellingRows)
{
    IntroState s;
    build_sine_table(s.scroller);
    const int first[] = {0, 0, 1, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.scroller.sine_table[i], first[i]) << i;
    for (int i = 53; i <= 72; ++i)
        EXPECT_EQ(s.scroller.sine_table[i], 29) << i;
    for (int i = 178; i <= 197; ++i)
        EXPECT_EQ(s.scroller.sine_table[i], -29) << i;
    EXPECT_EQ(s.scroller.sine_table[52], 28);
    EXPECT_EQ(s.scroller.sine_table[73], 28);
    EXPECT_EQ(s.scroller.sine_table[124], 0);
    EXPECT_EQ(s.scroller.sine_table[125], 0);
    EXPECT_EQ(s.scroller.sine_table[126], 0);
    EXPECT_EQ(s.scroller.sine_table[127], -1);
    EXPECT_EQ(s.scroller.sine_table[128], -2);
    EXPECT_EQ(s.scroller.sine_table[249], 0);
    for (int i = 1; i < sine_entries; ++i)
        EXPECT_LE(std::abs(s.scroller.sine_table[i] - s.scroller.sine_table[i - 1]), 1) << i;
}

TEST_F(Scroller, OneLitCellDrawsItsShadowAndLetterBlocks)
{
    struct Case { int slice, cell, phase; } cases[] = {
        {0, 0, 253}, {60, 13, 501}, {125, 0, 1}, {150, 25, 999}, {192, 25, 249}, {100, 7, 2000001},
    };
    for (const Case& k : cases) {
        fill(grey);
        clear_scroll_grid(s.scroller);
        s.frame_phase = k.phase;
        s.scroller.scroll_grid[k.slice + 3][k.cell] = 0x1234;
        scroll_and_draw(s.scroller, s.frame_phase);

        const int x = k.slice + s.scroller.sine_table[k.slice + k.cell];
        const int y = k.cell + s.scroller.sine_table[(k.phase + k.slice + k.cell) % 250];
        std::vector<std::pair<int, int>> lit;
        for (int py = 0; py < 240; ++py)
            for (int px = 0; px < 320; ++px) {
                const Uint16 v = at(px, py);
                const bool letter = px >= x + 150 && px <= x + 151 && py >= y + 120 && py <= y + 121;
                const bool shadow = px >= x + 170 && px <= x + 171 && py >= y + 150 && py <= y + 151;
                const Uint16 want = letter ? 0x1234 : shadow ? 0 : grey;
                if (v != want)
                    ADD_FAILURE() << "slice " << k.slice << " cell " << k.cell << " phase " << k.phase
                                  << ": pixel (" << px << ", " << py << ") is " << v << ", want " << want;
            }
        EXPECT_EQ(s.scroller.scroll_grid[k.slice][k.cell], 0x1234);
    }
}

// Letters always cover shadows: the frame equals all shadows drawn first and
// all letters after, with every cell lit in its own colour.
TEST_F(Scroller, LettersLieAboveEveryShadow)
{
    for (int phase : {253, 377, 1001}) {
        fill(grey);
        s.frame_phase = phase;
        for (int sl = 3; sl < grid_slices; ++sl)
            for (int c = 0; c < grid_cells; ++c)
                s.scroller.scroll_grid[sl][c] = 0x8000 | (sl * 26 + c);
        std::vector<Uint16> want(320 * 240, grey);
        for (int pass = 0; pass < 2; ++pass)
            for (int sl = 0; sl <= 194; ++sl)
                for (int c = 0; c < grid_cells; ++c) {
                    const int v = s.scroller.scroll_grid[sl + 3][c];
                    const int x = sl + s.scroller.sine_table[sl + c] + (pass == 0 ? 170 : 150);
                    const int y = c + s.scroller.sine_table[(phase + sl + c) % 250] + (pass == 0 ? 150 : 120);
                    for (int d = 0; d < 4; ++d) {
                        const int px = x + d % 2, py = y + d / 2;
                        if (px >= 0 && px < 320 && py >= 0 && py < 240)
                            want[py * 320 + px] = Uint16(pass == 0 ? 0 : v);
                    }
                }
        scroll_and_draw(s.scroller, s.frame_phase);
        int wrong = 0;
        for (int i = 0; i < 320 * 240; ++i)
            wrong += at(i % 320, i / 320) != want[i];
        EXPECT_EQ(wrong, 0) << "phase " << phase;
    }
}

TEST_F(Scroller, StampWritesTheGlyphDoubleHeightInItsGradient)
{
    const int at_heart = text_index_of(heart);
    ASSERT_GE(at_heart, 0) << "the message has no heart";
    for (int c = 0; c < grid_cells; ++c)
        for (int sl = 189; sl <= 195; ++sl)
            s.scroller.scroll_grid[sl][c] = 0x7777;   // all of 189..195 is overwritten

    s.scroller.text_cursor = std::size_t(at_heart);
    stamp_glyph(s.scroller);

    EXPECT_EQ(grid_art(s, 189, 7), heart_art);
    EXPECT_EQ(s.scroller.text_cursor, std::size_t(at_heart) + 1);
    for (int c = 8; c <= 17; ++c)
        EXPECT_EQ(s.scroller.scroll_grid[189 + 3][c], colour_of_cell(c)) << "cell " << c;
}

TEST_F(Scroller, TerminatorStampsBlankAndRestartsTheText)
{
    for (auto& slice : s.scroller.scroll_grid)
        slice.fill(0x7777);
    s.scroller.text_cursor = scroll_text_length - 1;
    stamp_glyph(s.scroller);
    EXPECT_EQ(s.scroller.text_cursor, scroll_text_length);
    stamp_glyph(s.scroller);  // the terminator
    EXPECT_EQ(s.scroller.text_cursor, 0u);
    EXPECT_EQ(grid_art(s, 189, 7), blank_art(7));
    EXPECT_NE(s.scroller.scroll_grid[188][0], 0) << "slices left of the entry are not the stamp's";
}

// A stamp comes before the shift: in its own frame the glyph is already at
// 186..192, and the bit-1 column left behind in slice 195 echoes into 192 and
// then 189 until the next stamp.
TEST_F(Scroller, NewGlyphEntersMovedOnceAndEchoesItsLastColumn)
{
    s.scroller.text_cursor = std::size_t(text_index_of(heart));
    const std::string last_column = [] {
        std::string a;
        for (int i = 0; i < 26; ++i)
            a += std::string(heart_art).substr(i * 8 + 6, 1) + "\n";
        return a;
    }();

    stamp_glyph(s.scroller);
    shift(1);
    EXPECT_EQ(grid_art(s, 186, 7), heart_art);
    EXPECT_EQ(grid_art(s, 193, 2), blank_art(2));
    EXPECT_EQ(grid_art(s, 195, 1), last_column);

    shift(1);
    EXPECT_EQ(grid_art(s, 183, 7), heart_art);
    EXPECT_EQ(grid_art(s, 192, 1), last_column) << "first echo";

    shift(1);
    EXPECT_EQ(grid_art(s, 180, 7), heart_art);
    EXPECT_EQ(grid_art(s, 189, 1), last_column) << "echo moved on";
    EXPECT_EQ(grid_art(s, 192, 1), last_column) << "second echo";

    // The echoes are drawn near the strip's right end.
    const int c = 12, sl = 192;
    const int x = sl + s.scroller.sine_table[sl + c] + 150;
    const int y = c + s.scroller.sine_table[(s.frame_phase + sl + c) % 250] + 120;
    EXPECT_GE(x, 305);
    EXPECT_EQ(at(x, y), colour_of_cell(c));
}
