// SPDX-License-Identifier: MIT
// The scroller font: the layout every printable glyph keeps (where letters stand,
// what the scroller can show), the glyphs whose bytes are fixed, the codes the
// message uses, and the agreement of the generated table with its picture.
#include "data/scroll_text.h"
#include "data/scroller_font.h"
#include "face.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint8_t row(int code, int r)
{
    return scroller_font[code * glyph_rows + r];
}

// The glyph as a picture, for failure messages.
std::string picture(int code)
{
    std::string s = "glyph " + std::to_string(code) + ":\n";
    for (int r = 0; r < glyph_rows; ++r)
        s += row_picture(row(code, r)) + "\n";
    return s;
}

int first_lit_row(int code)
{
    for (int r = 0; r < glyph_rows; ++r)
        if (row(code, r))
            return r;
    return -1;
}

int last_lit_row(int code)
{
    for (int r = glyph_rows - 1; r >= 0; --r)
        if (row(code, r))
            return r;
    return -1;
}

// The scroller shows rows 2..14 and bits 7..1 of a glyph.
bool inside_shown_window(int code)
{
    for (int r = 0; r < glyph_rows; ++r) {
        const bool shown_row = r >= 2 && r <= 14;
        if (row(code, r) & (shown_row ? 0x01 : 0xff))
            return false;
    }
    return true;
}

// How many of the pixels the scroller shows differ between two glyphs.
int shown_difference(int a, int b)
{
    int n = 0;
    for (int r = 2; r <= 14; ++r)
        n += std::popcount(static_cast<unsigned>((row(a, r) ^ row(b, r)) & 0xfe));
    return n;
}

// Two glyphs side by side, the shown window only, for failure messages.
std::string shown_pair(int a, int b)
{
    std::string s;
    for (int r = 2; r <= 14; ++r)
        s +=
            row_picture(row(a, r)).substr(0, 7) + "  " + row_picture(row(b, r)).substr(0, 7) + "\n";
    return s;
}

} // namespace

TEST(FontLayout, LettersDigitsAndBracketsStandOnTheirRows)
{
    struct Group {
        const char* what;
        std::string codes;
        int top, bottom;
    };
    const Group groups[] = {
        {"capitals", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3, 11},
        {"digits", "0123456789", 3, 11},
        {"x-height letters", "acemnorsuvwxz", 5, 11},
        {"ascenders and dotted i", "bdfhiklt", 3, 11},
        {"descenders", "gpqy", 5, 14},
        {"j", "j", 3, 14},
        {"brackets, braces, parentheses, bar", "()[]{}|", 2, 12},
    };
    for (const Group& g : groups)
        for (char ch : g.codes) {
            const int code = static_cast<unsigned char>(ch);
            const std::string what = std::string(g.what) + " '" + ch + "'\n" + picture(code);
            EXPECT_EQ(first_lit_row(code), g.top) << what;
            EXPECT_EQ(last_lit_row(code), g.bottom) << what;
        }
}

TEST(FontLayout, PrintableGlyphsKeepRowsZeroOneFifteenAndTheLastColumnEmpty)
{
    for (int code = 32; code <= 126; ++code) {
        for (int r : {0, 1, 15})
            EXPECT_EQ(row(code, r), 0) << "row " << r << "\n" << picture(code);
        bool last_column = false;
        for (int r = 0; r < glyph_rows; ++r)
            last_column |= (row(code, r) & 0x01) != 0;
        EXPECT_EQ(last_column, code == '_') << "the eighth column\n" << picture(code);
    }
}

TEST(FontLayout, EveryPrintableGlyphIsDrawnAndNoTwoAreAlike)
{
    std::set<std::vector<std::uint8_t>> seen;
    for (int code = 33; code <= 126; ++code) {
        const std::vector<std::uint8_t> g(&scroller_font[code * glyph_rows],
                                          &scroller_font[(code + 1) * glyph_rows]);
        EXPECT_NE(first_lit_row(code), -1) << "glyph " << code << " is blank";
        EXPECT_TRUE(seen.insert(g).second) << "glyph " << code << " repeats an earlier one\n"
                                           << picture(code);
    }
}

// Everything but box drawing and block shading (176..223, which fill the cell so
// that neighbours join) and the underscore stays where the scroller can show it,
// whatever the message may come to hold.
TEST(FontLayout, OnlyBoxDrawingAndShadingLeaveTheShownWindow)
{
    for (int code = 0; code < 256; ++code)
        if ((code < 176 || code > 223) && code != '_')
            EXPECT_TRUE(inside_shown_window(code)) << picture(code);
}

TEST(FontGlyphs, TellingRowsAreExact)
{
    struct Telling {
        int code;
        std::array<std::uint8_t, 16> rows;
    };
    const Telling telling[] = {
        {3, {0, 0, 0, 0, 0x6c, 0xfe, 0xfe, 0xfe, 0xfe, 0x7c, 0x38, 0x10, 0, 0, 0, 0}},
        {'$', {0, 0, 0, 0x18, 0x7e, 0x62, 0x60, 0x7e, 0x0e, 0x4e, 0x7e, 0x18, 0, 0, 0, 0}},
        {'A', {0, 0, 0, 0x7c, 0x64, 0x64, 0xfe, 0xe2, 0xe2, 0xe2, 0xe2, 0xe2, 0, 0, 0, 0}},
    };
    for (const Telling& t : telling)
        for (int r = 0; r < glyph_rows; ++r)
            EXPECT_EQ(row(t.code, r), t.rows[r]) << "row " << r << "\n" << picture(t.code);
}

// Bent by the waves, glyphs that differ in a few pixels read alike.
TEST(FontGlyphs, LookAlikesDifferInEnoughShownPixels)
{
    struct Pair {
        char a, b;
        int at_least;
    };
    const Pair pairs[] = {
        {'O', 'D', 5}, {'O', '0', 5}, {'O', 'Q', 5}, {'D', '0', 5},
        {'8', 'B', 5}, {'5', 'S', 5}, {'1', 'I', 5},
    };
    for (const Pair& p : pairs)
        EXPECT_GE(shown_difference(p.a, p.b), p.at_least) << p.a << " and " << p.b << "\n"
                                                          << shown_pair(p.a, p.b);
}

TEST(FontGlyphs, NulSpaceAndNoBreakSpaceAreBlank)
{
    for (int code : {0, 32, 255})
        EXPECT_EQ(first_lit_row(code), -1) << picture(code);
}

// Reads the real message, whatever it holds: every character up to and
// including the terminator is stamped, so each must show in full.
TEST(FontGlyphs, EveryCodeTheMessageUsesIsInsideTheShownWindow)
{
    std::set<int> used;
    for (std::size_t i = 0; i <= scroll_text_length; ++i)
        used.insert(static_cast<unsigned char>(scroll_text[i]));
    for (int code : used)
        EXPECT_TRUE(inside_shown_window(code)) << "the message uses it\n" << picture(code);
}

TEST(FontSource, GeneratedTableAgreesWithThePicture)
{
    std::string pic, source, error;
    ASSERT_TRUE(read_text_file(TAVOLIN_SOURCE_DIR "/src/data/scroller_font.txt", pic));
    ASSERT_TRUE(read_text_file(TAVOLIN_SOURCE_DIR "/src/data/scroller_font.cpp", source));
    Face face;
    ASSERT_TRUE(parse_face(pic, face, error)) << error;

    // The committed source is exactly what the generator writes from the picture
    // (run `cmake --build build --target font_source` when this fails) ...
    EXPECT_TRUE(font_source(face) == source)
        << "src/data/scroller_font.cpp is stale: regenerate it from the picture";
    // ... and the table compiled into the intro holds the picture's pixels.
    for (int code = 0; code < 256; ++code)
        for (int r = 0; r < glyph_rows; ++r)
            ASSERT_EQ(row(code, r), face[code].rows[r]) << "glyph " << code << " row " << r;
}

TEST(FontSource, MalformedPicturesAreRefusedWithTheirLine)
{
    const std::string blank = std::string(16 * 9, '.');
    auto glyph = [](int code, const std::string& rows) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", code);
        return std::to_string(code) + " " + hex + " x\n" + rows;
    };
    std::string rows16;
    for (int r = 0; r < 16; ++r)
        rows16 += "........\n";
    std::string whole;
    for (int code = 0; code < 256; ++code)
        whole += glyph(code, rows16);

    struct Case {
        const char* what;
        std::string text;
        const char* error_start;
    };
    const Case cases[] = {
        {"a short row", glyph(0, "........\n.#####.\n"), "line 3:"},
        {"a stray character", glyph(0, "...o....\n"), "line 2:"},
        {"codes out of order", glyph(1, rows16), "line 1:"},
        {"a wrong hex code", "0 0x01 x\n" + rows16, "line 1:"},
        {"a glyph cut short", glyph(0, "........\n"), "line 3:"},
        {"text after the last glyph", whole + "........\n", "line 4353:"},
    };
    for (const Case& c : cases) {
        Face face;
        std::string error;
        EXPECT_FALSE(parse_face(c.text, face, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.what << ": " << error;
    }

    Face face;
    std::string error;
    EXPECT_TRUE(parse_face("// a comment\n\n" + whole, face, error)) << error;
}
