// SPDX-License-Identifier: MIT
// Stand-in pictures, module and res/ folders.
#include "support/media.h"

#include <filesystem>
#include <fstream>
#include <iterator>

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

int standin_width(int index)
{
    // Slide 0 is 115 wide and slide 15 is 115 - 60 = 55. Every slide width is odd, so a 24-bit row
    // is never a multiple of four bytes and the row padding gets exercised.
    return index == background_index ? window_width : 115 - 4 * index;
}

int standin_height(int index)
{
    return index == background_index ? window_height : 120;
}

Rgb background_colour(int x, int y)
{
    // 319 and 239 are the last column and row, so red and green end at exactly 255. Blue is meant
    // to overflow: the cast keeps the low byte, so x + y = 86 gives 258, stored as 2.
    return {std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 239), std::uint8_t((x + y) * 3)};
}

Rgb slide_colour(int index)
{
    // Indexes 0 to 15 stay within a byte: red runs from 8 to 248 and green from 255 down to 15.
    // Index 16 would wrap round to slide 0's colour.
    return {std::uint8_t(16 * index + 8), std::uint8_t(255 - 16 * index),
            std::uint8_t(index % 2 ? 240 : 40)};
}

Rgb standin_pixel(int index, int x, int y)
{
    if (index == background_index)
        return background_colour(x, y);
    const int w = standin_width(index), h = standin_height(index);
    // For slide 0, 115 wide, the frame takes columns 0 to 2 and 112 to 114.
    const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
    return frame ? Rgb{255, 255, 255} : slide_colour(index);
}

//-----------------------------------------------------------------------------
// BMP files
//-----------------------------------------------------------------------------

// The file and info headers; 16-bit files add the three 5-6-5 masks.
static void put_bmp_header(Bytes& f, int w, int h, int bits, unsigned image_size)
{
    // The masks lie between the info header and the pixels, so the pixels start at byte 66 in a
    // 16-bit file and at 54 in a 24-bit one. The info header's own size stays 40 in both.
    const unsigned header = 14 + 40 + (bits == 16 ? 12 : 0);
    f.push_back('B');
    f.push_back('M');
    put32(f, header + image_size);
    put32(f, 0);
    put32(f, header);
    put32(f, 40);
    put32(f, unsigned(w));
    // A positive height declares the rows bottom-up, so it has to agree with the order in which
    // standin_bmp writes them.
    put32(f, unsigned(h));
    put16(f, 1);
    put16(f, unsigned(bits));
    put32(f, bits == 16 ? 3 : 0); // BI_BITFIELDS, or plain BI_RGB
    put32(f, image_size);
    put32(f, 2835); // 72 dpi
    put32(f, 2835);
    put32(f, 0);
    put32(f, 0);
    if (bits == 16) {
        put32(f, 0xf800);
        put32(f, 0x07e0);
        put32(f, 0x001f);
    }
}

// Rows bottom-up, each padded to four bytes. The 5-6-5 pixel is the 24-bit
// one truncated, as SDL's own 24-to-16 blit truncates.
Bytes standin_bmp(int index, int bits)
{
    const int w = standin_width(index), h = standin_height(index);
    // Rounds up to a multiple of four: slide 0 needs 345 bytes in 24-bit, stored as 348, and 230
    // in 16-bit, stored as 232.
    const int row_bytes = (w * bits / 8 + 3) & ~3;
    Bytes f;
    put_bmp_header(f, w, h, bits, unsigned(row_bytes * h));
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t start = f.size();
        for (int x = 0; x < w; ++x) {
            const Rgb c = standin_pixel(index, x, y);
            // Slide 0's inside (8, 255, 40) packs to 0x0800 | 0x07e0 | 5 = 0x0fe5. A 24-bit pixel
            // is stored blue first.
            if (bits == 16)
                put16(f, unsigned(c[0] >> 3 << 11 | c[1] >> 2 << 5 | c[2] >> 3));
            else
                f.insert(f.end(), {c[2], c[1], c[0]});
        }
        f.resize(start + std::size_t(row_bytes), 0);
    }
    return f;
}

SDL_Surface* load_standin(int index, int bits)
{
    // The stream reads straight from this buffer, so it must outlive the load; the surface has its
    // own pixels. The final 1 makes SDL free the stream, and a failed load comes back as null.
    const Bytes file = standin_bmp(index, bits);
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
}

void attach_standins(IntroState& s, int bits)
{
    // The pointers are overwritten without being freed, so the state should own no pictures when
    // this is called.
    s.background_image = load_standin(background_index, bits);
    for (int i = 0; i < slide_count; ++i)
        s.slide_images[i] = load_standin(i, bits);
}

//-----------------------------------------------------------------------------
// Module and res/ folders
//-----------------------------------------------------------------------------

Bytes standin_module()
{
    return read_bytes(TAVOLIN_STANDIN_MODULE);
}

bool write_res(const std::string& res, int bits)
{
    std::error_code ec;
    // With an error code this doesn't throw; a folder that could not be made shows up as failed
    // writes below.
    std::filesystem::create_directories(res, ec);
    bool ok = write_bytes(res + "/back.dat", standin_bmp(background_index, bits));
    // &= doesn't short-circuit, so every slide is attempted even after one fails, while the module
    // is written only if all the pictures were.
    for (int i = 0; i < slide_count; ++i)
        ok &= write_bytes(res + "/sl" + std::to_string(i) + ".dat", standin_bmp(i, bits));
    return ok && write_bytes(res + "/zozom.xm", standin_module());
}

std::uint16_t pixel_at(const SDL_Surface* surface, int x, int y)
{
    // The pitch counts bytes, so the row is found through a byte pointer before x counts 16-bit
    // pixels. Neither coordinate is checked.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const std::uint16_t*>(row)[x];
}

Bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives empty bytes, just as an empty file does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_bytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here brings out errors that buffered data would otherwise meet only in the
    // destructor, which cannot report them. A failed open also ends up false.
    return bool(out.flush());
}
