// SPDX-License-Identifier: MIT
// BMP header checks. SDL's loader trusts the header: a height of -2^31 gives
// a surface over no pixels, 60000 x 60000 in a 1 KB file allocates gigabytes.
// Here the header is read first and only a picture the window can show, whose
// pixels the file really holds, goes on to the loader. Then the kinds the two
// SDLs read differently are rewritten in memory into the one form both read
// alike.
//
// Index
//   Check   read_header, check_size, check_depth, check_masks, check_extent,
//           header_size_read_differently, check_header_size, check_bmp,
//           check_loaded_picture
//   Mend    decode_rle, mend_bmp
#include "load/bmp_check.h"

#include "geometry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::uint32_t os2_info_size = 12;
constexpr std::uint32_t windows_info_size = 40;

enum : std::uint32_t { bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3 };

// The header fields the checks read. height is the stored one: negative for
// rows stored top-down.
struct BmpHeader {
    std::uint32_t pixel_offset = 0;
    std::uint32_t info_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
};

//-----------------------------------------------------------------------------
// Check
//-----------------------------------------------------------------------------

std::int64_t as_signed(std::uint32_t v)
{
    return std::int64_t(std::int32_t(v));
}

// The old OS/2 header has 16-bit sizes and no compression field.
bool read_header(const FileBytes& f, BmpHeader& h, Why& why)
{
    if (f.size < file_header_size + 4 || f.data[0] != 'B' || f.data[1] != 'M') {
        std::snprintf(why.text, sizeof why.text, "not a BMP picture");
        return false;
    }
    h.pixel_offset = read_u32(f, 10);
    h.info_size = read_u32(f, 14);
    if (h.info_size != os2_info_size && h.info_size < windows_info_size) {
        std::snprintf(why.text, sizeof why.text, "a BMP header of %u bytes, a kind SDL misreads",
                      unsigned(h.info_size));
        return false;
    }
    if (f.size - file_header_size < h.info_size) {
        std::snprintf(why.text, sizeof why.text, "cut short inside its header");
        return false;
    }
    if (h.info_size == os2_info_size) {
        h.width = read_u16(f, 18);
        h.height = read_u16(f, 20);
        h.bits = read_u16(f, 24);
    } else {
        h.width = as_signed(read_u32(f, 18));
        h.height = as_signed(read_u32(f, 22));
        h.bits = read_u16(f, 28);
        h.compression = read_u32(f, 30);
        h.colours_used = read_u32(f, 46);
    }
    return true;
}

bool check_size(const BmpHeader& h, PictureRole role, Why& why)
{
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width <= 0 || h.height == 0) {
        std::snprintf(why.text, sizeof why.text, "declares %lld x %lld pixels",
                      static_cast<long long>(h.width), static_cast<long long>(h.height));
        return false;
    }
    if (role == PictureRole::background && (h.width != window_width || rows != window_height)) {
        std::snprintf(why.text, sizeof why.text,
                      "%lld x %lld pixels; the background must be %d x %d",
                      static_cast<long long>(h.width), static_cast<long long>(rows), window_width,
                      window_height);
        return false;
    }
    if (h.width > window_width || rows > window_height) {
        std::snprintf(why.text, sizeof why.text,
                      "%lld x %lld pixels, larger than the %d x %d window",
                      static_cast<long long>(h.width), static_cast<long long>(rows), window_width,
                      window_height);
        return false;
    }
    return true;
}

bool check_depth(const BmpHeader& h, Why& why)
{
    const std::uint32_t b = h.bits;
    const bool depth_known = b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
    const bool packing_known = h.compression == bi_rgb || (h.compression == bi_rle8 && b == 8)
                            || (h.compression == bi_rle4 && b == 4)
                            || (h.compression == bi_bitfields && (b == 16 || b == 32));
    if (!depth_known || !packing_known) {
        std::snprintf(why.text, sizeof why.text,
                      "%u bits per pixel, compression %u: not a kind "
                      "of BMP the intro reads",
                      unsigned(b), unsigned(h.compression));
        return false;
    }
    if (b <= 8 && h.colours_used > (1u << b)) {
        std::snprintf(why.text, sizeof why.text, "a palette of %u colours for %u-bit pixels",
                      unsigned(h.colours_used), unsigned(b));
        return false;
    }
    return true;
}

// The colour masks both SDLs read alike: sdl12-compat refuses any other
// ("Unknown pixel format") where classic SDL shows it. They follow a 40-byte
// header and open a longer one, at the same place.
struct Masks {
    std::uint32_t bits, red, green, blue;
};
constexpr Masks masks_alike[] = {
    {16, 0xf800, 0x07e0, 0x001f},
    {16, 0x7c00, 0x03e0, 0x001f},
    {32, 0x00ff0000, 0x0000ff00, 0x000000ff},
};
constexpr std::size_t masks_at = file_header_size + windows_info_size;

bool check_masks(const FileBytes& f, const BmpHeader& h, Why& why)
{
    if (h.compression != bi_bitfields)
        return true;
    const std::uint32_t r = read_u32(f, masks_at), g = read_u32(f, masks_at + 4),
                        b = read_u32(f, masks_at + 8);
    for (const Masks& m : masks_alike)
        if (m.bits == h.bits && m.red == r && m.green == g && m.blue == b)
            return true;
    std::snprintf(why.text, sizeof why.text,
                  "%u-bit colour masks %x, %x, %x: only 5-6-5, 5-5-5 and 8-8-8 show alike on "
                  "every SDL",
                  unsigned(h.bits), unsigned(r), unsigned(g), unsigned(b));
    return false;
}

// Palette and pixels must lie inside the file. Compressed pixels have no
// size to check but must at least start inside it.
bool check_extent(const FileBytes& f, const BmpHeader& h, Why& why)
{
    const std::uint64_t colours = h.bits > 8          ? 0
                                : h.colours_used != 0 ? h.colours_used
                                                      : 1u << h.bits;
    const std::uint64_t entry = h.info_size == os2_info_size ? 3 : 4;
    // A 40-byte header is followed by its three masks.
    const std::uint64_t masks =
        h.compression == bi_bitfields && h.info_size == windows_info_size ? 12 : 0;
    const std::uint64_t palette_end = file_header_size + h.info_size + masks + colours * entry;
    const std::uint64_t rows = std::uint64_t(h.height < 0 ? -h.height : h.height);
    const std::uint64_t row_bytes = (std::uint64_t(h.width) * h.bits + 31) / 32 * 4;
    const bool compressed = h.compression == bi_rle8 || h.compression == bi_rle4;
    const std::uint64_t pixels_end =
        std::uint64_t(h.pixel_offset) + (compressed ? 1 : row_bytes * rows);
    if (palette_end > f.size || pixels_end > f.size) {
        std::snprintf(why.text, sizeof why.text,
                      "its %lld x %lld pixels need more than the "
                      "file's %zu bytes",
                      static_cast<long long>(h.width), static_cast<long long>(rows), f.size);
        return false;
    }
    return true;
}

// The header sizes the two SDLs read differently with colour masks: 41 to 51
// bytes, which hold a part of the masks, and 64, the OS/2 2.x header, for
// which sdl12-compat ignores the masks (a 5-5-5 picture showed as 5-6-5).
// A 40-byte header carries such a picture whole when the rest of its header,
// past the masks, is padding.
constexpr std::size_t masks_end = masks_at + 12;

bool header_size_read_differently(const BmpHeader& h)
{
    return h.compression == bi_bitfields
        && ((h.info_size > windows_info_size && h.info_size < 52) || h.info_size == 64);
}

bool only_padding(const FileBytes& f, std::size_t from, std::size_t to)
{
    for (std::size_t at = from; at < to; ++at)
        if (f.data[at] != 0)
            return false;
    return true;
}

// A header that runs into the pixels is no header: sdl12-compat read a
// 255-byte one's alpha mask from the pixels and refused the picture
// ("Unknown pixel format"), classic SDL showed it, or showed the pixels as
// masks; so are masks that do. With masks, a header size the SDLs read differently must be
// padding past its masks, to be handed over as 40 bytes (mend_bmp).
bool check_header_size(const FileBytes& f, const BmpHeader& h, Why& why)
{
    const std::size_t header_end = file_header_size + h.info_size;
    if (header_end > h.pixel_offset) {
        std::snprintf(why.text, sizeof why.text,
                      "a BMP header of %u bytes, running into its pixels at byte %u",
                      unsigned(h.info_size), unsigned(h.pixel_offset));
        return false;
    }
    if (h.compression == bi_bitfields && h.pixel_offset < masks_end) {
        std::snprintf(why.text, sizeof why.text, "colour masks running into its pixels at byte %u",
                      unsigned(h.pixel_offset));
        return false;
    }
    if (header_size_read_differently(h) && !only_padding(f, masks_end, header_end)) {
        std::snprintf(why.text, sizeof why.text,
                      "a BMP header of %u bytes with colour masks, which the SDLs read "
                      "differently",
                      unsigned(h.info_size));
        return false;
    }
    return true;
}

} // namespace

bool check_bmp(const FileBytes& file, PictureRole role, Why& why)
{
    BmpHeader h;
    return read_header(file, h, why) && check_header_size(file, h, why) && check_size(h, role, why)
        && check_depth(h, why) && check_extent(file, h, why) && check_masks(file, h, why);
}

bool check_loaded_picture(const SDL_Surface* picture, const FileBytes& file, Why& why)
{
    BmpHeader h;
    Why ignored;
    read_header(file, h, ignored);
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (picture->w != h.width || picture->h != rows || picture->pixels == nullptr
        || picture->format->BitsPerPixel < 8) {
        std::snprintf(why.text, sizeof why.text,
                      "loaded as %d x %d pixels of %d bits, not the "
                      "%lld x %lld it declares",
                      picture->w, picture->h, picture->format->BitsPerPixel,
                      static_cast<long long>(h.width), static_cast<long long>(rows));
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// Mend
//-----------------------------------------------------------------------------

namespace {

void put_le32(std::uint8_t* to, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        to[b] = std::uint8_t(v >> (8 * b));
}

// Run-length pixels, 8- or 4-bit, into rows of one byte a pixel, bottom row
// first as the file stores them. What a run puts outside the picture is
// dropped, and what no run reaches stays palette entry 0.
void decode_rle(const FileBytes& f, const BmpHeader& h, std::uint8_t* rows, std::size_t pitch)
{
    const bool nibbles = h.compression == bi_rle4;
    const std::int64_t width = h.width, height = h.height;
    std::int64_t x = 0, y = 0;
    const auto put = [&](unsigned index) {
        if (x < width && y < height)
            rows[std::size_t(y) * pitch + std::size_t(x)] = std::uint8_t(index);
        ++x;
    };
    std::size_t at = h.pixel_offset;
    while (at + 1 < f.size && y < height) {
        const unsigned count = f.data[at], value = f.data[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(!nibbles ? value : i % 2 == 0 ? value >> 4 : value & 15);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 1 >= f.size)
                break;
            x += f.data[at], y += f.data[at + 1];
            at += 2;
        } else {
            // value pixels as they stand, padded to a whole 16-bit word.
            const std::size_t bytes = nibbles ? (value + 1) / 2 : value;
            for (unsigned i = 0; i < value && at + (nibbles ? i / 2 : i) < f.size; ++i) {
                const unsigned byte = f.data[at + (nibbles ? i / 2 : i)];
                put(!nibbles ? byte : i % 2 == 0 ? byte >> 4 : byte & 15);
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
}

} // namespace

// Classic SDL reads a palette at byte 54 whatever the header's size, and
// refuses run-length pixels that sdl12-compat shows: such a picture is
// handed to both as a 40-byte header, its palette, and its pixels, run-length
// ones decoded to 8 bits a pixel. A picture with masks whose header size the
// SDLs read differently says its header is 40 bytes: its masks stand where a
// 40-byte header's follow it, and the rest was padding (check_header_size).
bool mend_bmp(FileBytes& file, Why& why)
{
    BmpHeader h;
    if (!read_header(file, h, why))
        return false;
    if (header_size_read_differently(h)) {
        put_le32(file.data + 14, windows_info_size);
        return true;
    }
    const bool rle = h.compression == bi_rle8 || h.compression == bi_rle4;
    const bool long_palette_header = h.bits <= 8 && h.info_size > windows_info_size;
    if (!rle && !long_palette_header)
        return true;
    if (rle && h.height < 0) {
        std::snprintf(why.text, sizeof why.text, "run-length pixels stored top-down");
        return false;
    }
    const std::size_t colours = h.colours_used != 0 ? h.colours_used : 1u << h.bits;
    const std::size_t palette_at = file_header_size + h.info_size;
    const std::size_t pixels_at = file_header_size + windows_info_size + colours * 4;
    const std::size_t pitch = (std::size_t(h.width) + 3) / 4 * 4;
    const std::size_t pixel_bytes = rle                        ? pitch * std::size_t(h.height)
                                  : h.pixel_offset < file.size ? file.size - h.pixel_offset
                                                               : 0;
    auto* out = static_cast<std::uint8_t*>(std::calloc(pixels_at + pixel_bytes, 1));
    if (out == nullptr) {
        std::snprintf(why.text, sizeof why.text, "no memory to read it");
        return false;
    }
    std::memcpy(out, file.data, file_header_size + windows_info_size);
    put_le32(out + 2, std::uint32_t(pixels_at + pixel_bytes));
    put_le32(out + 10, std::uint32_t(pixels_at));
    put_le32(out + 14, windows_info_size);
    std::memcpy(out + file_header_size + windows_info_size, file.data + palette_at, colours * 4);
    if (rle) {
        out[28] = 8, out[29] = 0; // bits a pixel
        put_le32(out + 30, bi_rgb);
        put_le32(out + 34, std::uint32_t(pixel_bytes));
        put_le32(out + 46, std::uint32_t(colours));
        decode_rle(file, h, out + pixels_at, pitch);
    } else {
        std::memcpy(out + pixels_at, file.data + h.pixel_offset, pixel_bytes);
    }
    free_media_file(file);
    file = {out, pixels_at + pixel_bytes};
    return true;
}
