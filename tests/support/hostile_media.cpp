// SPDX-License-Identifier: MIT
// Hostile media: BMP headers of every kind and a one-sample XM module.
#include "support/hostile_media.h"

#include <cstring>

const char* const hostile_art = "########################"
                                "#......................#"
                                "#.####......######.....#"
                                "#.#..#......#....#.....#"
                                "#.####......######.....#"
                                "#......................#"
                                "#..#..#..#..#..#..#..#.#"
                                "#.#..#..#..#..#..#..#..#"
                                "#......................#"
                                "#.........####.........#"
                                "#........######........#"
                                "#.......########.......#"
                                "#......................#"
                                "#.#.#.#.#.#.#.#.#.#.#.##"
                                "#......................#"
                                "########################";

int art_width()
{
    return 24;
}
int art_height()
{
    return 16;
}

namespace {

void put_zeros(Bytes& b, std::size_t n)
{
    b.insert(b.end(), n, 0);
}

bool lit(int x, int y)
{
    return hostile_art[(y % art_height()) * art_width() + x % art_width()] == '#';
}

// White or red in the file's own encoding of a pixel.
std::uint32_t pixel_value(int bits, bool white)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
        return white ? 1 : 0; // palette index
    case 16:
        return white ? 0x7fff : 0x7c00; // 5-5-5
    default:
        return white ? 0xffffff : 0xff0000; // 8-8-8, alpha byte 0
    }
}

void put_row(Bytes& w, const BmpSpec& s, int width, int y)
{
    const std::size_t start = w.size();
    if (s.bits < 8) {
        unsigned acc = 0, filled = 0;
        for (int x = 0; x < width; ++x) {
            acc = acc << s.bits | pixel_value(s.bits, lit(x, y));
            filled += unsigned(s.bits);
            if (filled == 8)
                put8(w, acc), acc = 0, filled = 0;
        }
        if (filled > 0)
            put8(w, acc << (8 - filled));
    } else {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel_value(s.bits, lit(x, y));
            for (int i = 0; i < s.bits / 8; ++i)
                put8(w, v >> (8 * i) & 0xff);
        }
    }
    while ((w.size() - start) % 4 != 0)
        put8(w, 0);
}

} // namespace

Bytes hostile_bmp(const BmpSpec& s)
{
    const int width = s.width != 0 ? s.width : art_width();
    const int height = s.height != 0 ? s.height : art_height();
    const int rows = height < 0 ? -height : height;
    const bool palette = s.bits <= 8;
    const std::uint32_t info = s.alpha_mask ? 124 : 40;
    const std::uint32_t colours = palette ? 1u << s.bits : 0;
    const std::uint32_t offset = 14 + info + colours * 4;

    Bytes w;
    put8(w, 'B');
    put8(w, 'M');
    put32(w, 0); // file size, filled in below
    put32(w, 0);
    put32(w, offset);
    put32(w, info);
    put32(w, std::uint32_t(s.stored_width != as_drawn ? s.stored_width : width));
    put32(w, std::uint32_t(s.stored_height != as_drawn ? s.stored_height : height));
    put16(w, 1);
    put16(w, unsigned(s.bits));
    put32(w, s.alpha_mask ? 3 : 0); // BI_BITFIELDS with its masks in the header
    put32(w, 0);
    put32(w, 2835);
    put32(w, 2835);
    put32(w, s.colours_used != 0 ? s.colours_used : colours);
    put32(w, 0);
    if (s.alpha_mask) {
        put32(w, 0x00ff0000);
        put32(w, 0x0000ff00);
        put32(w, 0x000000ff);
        put32(w, 0xff000000); // every pixel's alpha byte is 0
        put_zeros(w, 124 - 56);
    }
    for (std::uint32_t i = 0; i < colours; ++i)
        put32(w, i == 1 ? 0xffffff : i == 0 ? 0xff0000 : 0x000000);
    if (rows <= 4096 && width <= 4096)
        for (int r = 0; r < rows; ++r)
            put_row(w, s, width, height < 0 ? r : rows - 1 - r);
    if (s.cut_to != 0 && s.cut_to < w.size())
        w.resize(s.cut_to);
    const std::uint32_t size = std::uint32_t(w.size());
    std::memcpy(&w[2], &size, 4);
    return w;
}

// One pattern, one instrument with one looping sample: a square wave, 8-bit,
// or 16-bit for the odd-length case.
Bytes hostile_xm(XmFault fault)
{
    Bytes w;
    put_text(w, "Extended Module: ", 17);
    put_text(w, "hostile", 20);
    put8(w, 0x1a);
    put_text(w, "tavolin tests", 20);
    put16(w, 0x0104);
    put32(w, 276);
    put16(w, 1); // song length
    put16(w, 0);
    put16(w, 2); // channels
    put16(w, 1); // patterns
    put16(w, fault == XmFault::counts ? 300 : 1);
    put16(w, 1); // linear frequencies
    put16(w, 6);
    put16(w, 125);
    put_zeros(w, 256);

    Bytes cells;
    put8(cells, 0x83); // note and instrument
    put8(cells, 49);
    put8(cells, 1);
    for (int i = 1; i < 64 * 2; ++i)
        put8(cells, 0x80);
    put32(w, 9);
    put8(w, 0);
    put16(w, 64);
    put16(w, unsigned(cells.size()) + (fault == XmFault::pattern_cut ? 60000 : 0));
    w.insert(w.end(), cells.begin(), cells.end());
    if (fault == XmFault::pattern_cut)
        return w;

    put32(w, 263);
    put_text(w, "square", 22);
    put8(w, 0);
    put16(w, 1);
    put32(w, 40);
    put_zeros(w, 96 + 48 + 48 + 8 + 2 + 4 + 2 + 22);

    const bool wide = fault == XmFault::odd_16bit;
    const std::uint32_t frames = 32;
    const std::uint32_t length = wide ? frames * 2 + 1 : frames;
    put32(w, length + (fault == XmFault::sample_cut ? 100000 : 0));
    put32(w, 0);
    put32(w, wide ? frames * 2 : frames);
    put8(w, 48);
    put8(w, 0);
    put8(w, wide ? 0x11 : 0x01); // forward loop, 16- or 8-bit
    put8(w, 128);
    put8(w, 0);
    put8(w, 0);
    put_text(w, "square", 22);
    int previous = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const int value = i < frames / 2 ? 64 : -64;
        if (wide)
            put16(w, unsigned((value - previous) * 256) & 0xffff);
        else
            put8(w, unsigned(value - previous) & 0xff);
        previous = value;
    }
    if (wide)
        put8(w, 0);
    if (fault == XmFault::mp3_sync)
        w[0] = w[1] = 0xff;
    return w;
}
