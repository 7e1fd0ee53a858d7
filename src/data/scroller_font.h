// SPDX-License-Identifier: MIT
// The scroller's bitmap font: 256 glyphs of 8 x 16 pixels, indexed by
// character code. Byte r of a glyph is pixel row r, top row first; bit 7 is the
// leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

constexpr int glyph_rows = 16;
extern const std::array<std::uint8_t, 256 * glyph_rows> scroller_font;
