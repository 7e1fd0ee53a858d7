// Hostile media: BMP headers of every kind and a one-sample XM module.
#include "hostile/hostile_media.h"

#include <cstring>
#include <fstream>

// Builds BMP pictures and an XM module in memory, byte by byte, where chosen header fields can
// disagree with the data behind them. Both builders append little-endian values to a Writer, and
// the order of the calls is the file layout, so an added or moved write shifts what follows. The
// BMP path tiles this pattern over the requested size, encodes it row by row and may then cut the
// result short. The XM path writes header, pattern, instrument and sample in turn, with the given
// fault changing a count, a length, the sample format or the first bytes.
const char* const hostile_art =
    "########################"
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

int art_width() { return 24; }
int art_height() { return 16; }

namespace {

struct Writer {
    Bytes b;
    void u8(unsigned v) { b.push_back(std::uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xff); u8(v >> 8 & 0xff); }
    void u32(std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); }
    // Fixed-width field without a terminator: shorter text is padded with spaces, longer text is
    // cut at width.
    void text(const char* s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < std::strlen(s) ? s[i] : ' ');
    }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

bool lit(int x, int y)
{
    // The modulo repeats the art across larger pictures: x = 30 reads column 6. Coordinates must
    // not be negative.
    return hostile_art[(y % art_height()) * art_width() + x % art_width()] == '#';
}

// White or red in the file's own encoding of a pixel.
std::uint32_t pixel_value(int bits, bool white)
{
    switch (bits) {
    case 1: case 4: case 8: return white ? 1 : 0;          // palette index
    case 16: return white ? 0x7fff : 0x7c00;                // 5-5-5
    default: return white ? 0xffffff : 0xff0000;            // 8-8-8, alpha byte 0
    }
}

void put_row(Writer& w, const BmpSpec& s, int width, int y)
{
    // Padding is counted from the row's own start, because the pixel data need not begin on a
    // multiple of four: at 24 bits it starts at 54.
    const std::size_t start = w.b.size();
    if (s.bits < 8) {
        unsigned acc = 0, filled = 0;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel ends in the highest bits. The test for exactly 8 needs a depth
            // that divides 8.
            acc = acc << s.bits | pixel_value(s.bits, lit(x, y));
            filled += unsigned(s.bits);
            if (filled == 8)
                w.u8(acc), acc = 0, filled = 0;
        }
        if (filled > 0)
            w.u8(acc << (8 - filled));
    } else {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel_value(s.bits, lit(x, y));
            for (int i = 0; i < s.bits / 8; ++i)
                w.u8(v >> (8 * i) & 0xff);
        }
    }
    while ((w.b.size() - start) % 4 != 0)
        w.u8(0);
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
    // For 1 bit: 14 + 40 + 2 * 4 = 62.
    const std::uint32_t offset = 14 + info + colours * 4;

    Writer w;
    w.u8('B');
    w.u8('M');
    w.u32(0);                       // file size, filled in below
    w.u32(0);
    w.u32(offset);
    w.u32(info);
    // A stored size changes the header alone; the rows below keep the drawn size.
    w.u32(std::uint32_t(s.stored_width != as_drawn ? s.stored_width : width));
    w.u32(std::uint32_t(s.stored_height != as_drawn ? s.stored_height : height));
    w.u16(1);
    w.u16(unsigned(s.bits));
    w.u32(s.alpha_mask ? 3 : 0);    // BI_BITFIELDS with its masks in the header
    w.u32(0);
    w.u32(2835);
    w.u32(2835);
    w.u32(s.colours_used != 0 ? s.colours_used : colours);
    w.u32(0);
    if (s.alpha_mask) {
        w.u32(0x00ff0000);
        w.u32(0x0000ff00);
        w.u32(0x000000ff);
        w.u32(0xff000000);          // every pixel's alpha byte is 0
        // 40 bytes plus four masks make 56, so 68 zeros complete the declared 124.
        w.zeros(124 - 56);
    }
    // The table keeps its full length whatever colours_used claims, so offset still points at the
    // pixels.
    for (std::uint32_t i = 0; i < colours; ++i)
        w.u32(i == 1 ? 0xffffff : i == 0 ? 0xff0000 : 0x000000);
    // Larger pictures get headers and palette but no pixels, which keeps them small in memory.
    if (rows <= 4096 && width <= 4096)
        for (int r = 0; r < rows; ++r)
            put_row(w, s, width, height < 0 ? r : rows - 1 - r);
    if (s.cut_to != 0 && s.cut_to < w.b.size())
        w.b.resize(s.cut_to);
    // Taken after the cut, so this field matches the shortened file.
    const std::uint32_t size = std::uint32_t(w.b.size());
    std::memcpy(&w.b[2], &size, 4);
    return w.b;
}

// One pattern, one instrument with one looping sample: a square wave, 8-bit,
// or 16-bit for the odd-length case.
Bytes hostile_xm(XmFault fault)
{
    Writer w;
    w.text("Extended Module: ", 17);
    w.text("hostile", 20);
    w.u8(0x1a);
    w.text("tavolin tests", 20);
    w.u16(0x0104);
    // Counts from this field on: 4 + 8 * 2 + 256.
    w.u32(276);
    w.u16(1);                       // song length
    w.u16(0);
    w.u16(2);                       // channels
    w.u16(1);                       // patterns
    w.u16(fault == XmFault::counts ? 300 : 1);
    w.u16(1);                       // linear frequencies
    w.u16(6);
    w.u16(125);
    w.zeros(256);

    Writer cells;
    cells.u8(0x83);                 // note and instrument
    cells.u8(49);
    cells.u8(1);
    // The first of the 128 cells took three bytes and the others take one, 130 in total.
    for (int i = 1; i < 64 * 2; ++i)
        cells.u8(0x80);
    w.u32(9);
    w.u8(0);
    w.u16(64);
    w.u16(unsigned(cells.b.size()) + (fault == XmFault::pattern_cut ? 60000 : 0));
    w.b.insert(w.b.end(), cells.b.begin(), cells.b.end());
    if (fault == XmFault::pattern_cut)
        return w.b;

    w.u32(263);
    w.text("square", 22);
    w.u8(0);
    w.u16(1);
    w.u32(40);
    // 33 bytes so far and these 230 make the declared 263.
    w.zeros(96 + 48 + 48 + 8 + 2 + 4 + 2 + 22);

    const bool wide = fault == XmFault::odd_16bit;
    const std::uint32_t frames = 32;
    // 65 bytes for 32 two-byte frames; the loop length stays at 64.
    const std::uint32_t length = wide ? frames * 2 + 1 : frames;
    w.u32(length + (fault == XmFault::sample_cut ? 100000 : 0));
    w.u32(0);
    w.u32(wide ? frames * 2 : frames);
    w.u8(48);
    w.u8(0);
    w.u8(wide ? 0x11 : 0x01);       // forward loop, 16- or 8-bit
    w.u8(128);
    w.u8(0);
    w.u8(0);
    w.text("square", 22);
    int previous = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const int value = i < frames / 2 ? 64 : -64;
        // Samples are stored as differences: 64, then zeros, then -128 at frame 16.
        if (wide)
            w.u16(unsigned((value - previous) * 256) & 0xffff);
        else
            w.u8(unsigned(value - previous) & 0xff);
        previous = value;
    }
    if (wide)
        w.u8(0);
    if (fault == XmFault::mp3_sync)
        w.b[0] = w.b[1] = 0xff;
    return w.b;
}

bool write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing first lets a failed open or a late write error show in the result.
    return bool(out.flush());
}
