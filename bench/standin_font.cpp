// SPDX-License-Identifier: MIT
// A dense stand-in for the scroller's font, linked into the benchmarks in
// place of the real one: every glyph, blanks included, is a bold block of
// pseudo-random rows, about half of the shown cells lit, so every frame the
// benchmarks compose is as busy as a screenful of heavy text.
#include "data/scroller_font.h"

namespace {
constexpr std::array<std::uint8_t, 4096> make_standin_font()
{
    std::array<std::uint8_t, 4096> f = {};
    std::uint32_t seed = 2024;
    for (int g = 0; g < 256; ++g)
        for (int r = 2; r <= 14; ++r) {
            seed = seed * 1664525u + 1013904223u;
            // Two overlapping random rows: about 0.56 of bits 7..1 lit.
            const std::uint32_t bits = (seed >> 8) | (seed >> 20);
            f[g * glyph_rows + r] = std::uint8_t(bits & 0xfe);
        }
    return f;
}
} // namespace

const std::array<std::uint8_t, 256 * glyph_rows> scroller_font = make_standin_font();
