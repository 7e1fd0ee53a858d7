// Stand-in pictures and music, made from formulas.
#include "fixture_media.h"

#include <cmath>
#include <cstdio>

namespace {

struct Rgb {
    int r, g, b;
};

// Smooth gradients with some fine texture, so neither picture is one colour.
Rgb picture_colour(int index, int x, int y)
{
    // These sums stay within a byte without masking: at 320 x 240 red peaks at 40 + 159 + 6 = 205.
    // A larger background could pass 255.
    if (index < 0)
        return {40 + x / 2 + (x * y) % 7, 60 + y / 2 + (x ^ y) % 5, 90 + (x + y) % 64};
    // The mask wraps each channel instead of clamping, so hard edges appear where a gradient
    // passes 255.
    return {(16 * index + x) & 0xff, (255 - 16 * index + y) & 0xff, (7 * index + x * y / 16) & 0xff};
}

// Low byte first whatever the host's byte order: 0x0104 is stored as 04 01. Bits above the
// sixteenth are dropped.
void put16(std::vector<std::uint8_t>& v, unsigned x)
{
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}

void put32(std::vector<std::uint8_t>& v, unsigned x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

// Appends exactly size bytes, cutting longer text and padding shorter, with no terminator, because
// the fields after it sit at fixed offsets.
void put_text(std::vector<std::uint8_t>& v, const char* text, std::size_t size, char pad)
{
    std::size_t i = 0;
    for (; text[i] != '\0' && i < size; ++i)
        v.push_back(std::uint8_t(text[i]));
    for (; i < size; ++i)
        v.push_back(std::uint8_t(pad));
}

} // namespace

std::vector<std::uint8_t> fixture_picture(int index, int bits)
{
    const int w = index < 0 ? 320 : slide_width;
    const int h = index < 0 ? 240 : slide_height;
    // BMP rows are padded to a multiple of four bytes. A 24-bit slide row is 140 * 3 = 420 bytes,
    // already a multiple, so it stays 420.
    const int row_bytes = (w * bits / 8 + 3) & ~3;
    const unsigned header = 14 + 40 + (bits == 16 ? 12 : 0);

    std::vector<std::uint8_t> f;
    f.push_back('B');
    f.push_back('M');
    put32(f, header + unsigned(row_bytes * h));
    put32(f, 0);
    put32(f, header);
    put32(f, 40);
    put32(f, unsigned(w));
    put32(f, unsigned(h));
    put16(f, 1);
    put16(f, unsigned(bits));
    put32(f, bits == 16 ? 3 : 0);   // BI_BITFIELDS for 5-6-5
    put32(f, unsigned(row_bytes * h));
    put32(f, 2835);
    put32(f, 2835);
    put32(f, 0);
    put32(f, 0);
    if (bits == 16) {
        put32(f, 0xf800);
        put32(f, 0x07e0);
        put32(f, 0x001f);
    }
    // Rows bottom-up. The 5-6-5 pixel is the 24-bit one truncated, as SDL's
    // own 24-to-16 blit truncates.
    for (int y = h - 1; y >= 0; --y) {
        std::size_t start = f.size();
        for (int x = 0; x < w; ++x) {
            const Rgb c = picture_colour(index, x, y);
            if (bits == 16) {
                // Red and blue keep five bits and green six: (200, 100, 50) becomes 25, 25 and 6,
                // packed as 0xcb26.
                put16(f, unsigned((c.r & 0xff) >> 3 << 11 | (c.g & 0xff) >> 2 << 5 | (c.b & 0xff) >> 3));
            } else {
                f.push_back(std::uint8_t(c.b));
                f.push_back(std::uint8_t(c.g));
                f.push_back(std::uint8_t(c.r));
            }
        }
        while (f.size() - start < std::size_t(row_bytes))
            f.push_back(0);
    }
    return f;
}

std::vector<std::uint8_t> fixture_module()
{
    constexpr int channels = 8, rows = 64, sample_frames = 64;
    std::vector<std::uint8_t> m;
    put_text(m, "Extended Module: ", 17, ' ');
    put_text(m, "bench fixture", 20, ' ');
    m.push_back(0x1a);
    put_text(m, "tavolin bench", 20, ' ');
    put16(m, 0x0104);
    // The header size counts from this field itself: 4 bytes, eight 16-bit values and the 256-byte
    // order table make 276.
    put32(m, 276);
    put16(m, 1);        // song length
    put16(m, 0);        // restart
    put16(m, channels);
    put16(m, 1);        // patterns
    put16(m, 1);        // instruments
    put16(m, 1);        // linear frequencies
    put16(m, 6);        // speed
    put16(m, 125);      // BPM
    for (int i = 0; i < 256; ++i)
        m.push_back(0);

    // One pattern, unpacked: every channel plays a note every other row.
    std::vector<std::uint8_t> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < channels; ++c) {
            const bool on = (r + c) % 2 == 0;
            // Notes run from 37 to 60. With the top bit clear, the first byte marks a cell as
            // unpacked, so all five bytes must follow, even for an empty cell.
            cells.push_back(std::uint8_t(on ? 37 + (r * 5 + c * 7) % 24 : 0));
            cells.push_back(std::uint8_t(on ? 1 : 0));
            cells.push_back(std::uint8_t(on ? 0x30 : 0));
            cells.push_back(0);
            cells.push_back(0);
        }
    put32(m, 9);
    m.push_back(0);
    put16(m, rows);
    put16(m, unsigned(cells.size()));
    m.insert(m.end(), cells.begin(), cells.end());

    // One instrument with one looping 8-bit sample: a soft sine.
    const std::size_t at = m.size();
    put32(m, 263);
    put_text(m, "sine", 22, '\0');
    m.push_back(0);
    put16(m, 1);
    put32(m, 40);
    // Zero fill up to the declared 263 bytes maps every note to the first sample and leaves the
    // envelopes off.
    while (m.size() < at + 263)
        m.push_back(0);
    put32(m, sample_frames);
    put32(m, 0);
    put32(m, sample_frames);
    m.push_back(48);    // volume
    m.push_back(0);     // finetune
    m.push_back(1);     // forward loop
    m.push_back(128);   // panning
    m.push_back(0);     // relative note
    m.push_back(0);
    put_text(m, "sine", 22, '\0');
    int previous = 0;
    for (int i = 0; i < sample_frames; ++i) {
        const int s = int(std::lround(90.0 * std::sin(i * 6.283185307179586 / sample_frames)));
        // XM samples are stored as differences from the previous value, modulo 256: the sine's 0,
        // 9, 18 is written as 0, 9, 9, and a step of -9 as 247.
        m.push_back(std::uint8_t(s - previous));
        previous = s;
    }
    return m;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}
