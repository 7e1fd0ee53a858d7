// Placeholder until the face is drawn: only the heart, '$' and 'A'.
#include "data/scroller_font.h"

namespace {
constexpr std::array<std::uint8_t, 4096> make_font()
{
    // Zero-filled, so codes not written below, such as the blank and the terminator 0, stamp as
    // empty cells.
    std::array<std::uint8_t, 4096> f = {};
    constexpr std::uint8_t heart[16] = {0,0,0,0,0x6c,0xfe,0xfe,0xfe,0xfe,0x7c,0x38,0x10,0,0,0,0};
    constexpr std::uint8_t dollar[16] = {0,0,0,0x18,0x7e,0x62,0x60,0x7e,0x0e,0x4e,0x7e,0x18,0,0,0,0};
    constexpr std::uint8_t a[16] = {0,0,0,0x7c,0x64,0x64,0xfe,0xe2,0xe2,0xe2,0xe2,0xe2,0,0,0,0};
    for (int r = 0; r < 16; ++r) {
        // A glyph starts at its code times 16, so 'A', code 65, takes bytes 1040 to 1055.
        f[3 * 16 + r] = heart[r];
        f[36 * 16 + r] = dollar[r];
        f[65 * 16 + r] = a[r];
    }
    return f;
}
} // namespace

const std::array<std::uint8_t, 4096> scroller_font = make_font();
