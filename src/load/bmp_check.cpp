// SPDX-License-Identifier: MIT
// BMP header checks. SDL's loader trusts the header: a height of -2^31 gives
// a surface over no pixels, 60000 x 60000 in a 1 KB file allocates gigabytes.
// Here the header is read first and only a picture the window can show, whose
// pixels the file really holds, goes on to the loader.
#include "load/bmp_check.h"

#include "geometry.h"

#include <cstdint>
#include <cstdio>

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

} // namespace

bool check_bmp(const FileBytes& file, PictureRole role, Why& why)
{
    BmpHeader h;
    return read_header(file, h, why) && check_size(h, role, why) && check_depth(h, why)
        && check_extent(file, h, why);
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
