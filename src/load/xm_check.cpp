// SPDX-License-Identifier: MIT
// The XM structure check: the file header and its counts, then a walk over
// every pattern and every instrument with its sample headers and sample data,
// each of which must end inside the file. Nothing in the cells is read; the
// player copes with any cell bytes, not with a sample that runs off the end.
#include "load/xm_check.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char xm_magic[] = "Extended Module: ";
constexpr std::size_t magic_size = sizeof xm_magic - 1;
constexpr std::size_t header_fields_at = 60; // the header size, counted from here
constexpr std::size_t order_table_size = 256;
constexpr std::uint32_t pattern_header_size = 9;
constexpr std::uint32_t empty_instrument_size = 29;
constexpr std::uint32_t instrument_size = 263; // with samples, as players read it
constexpr std::uint32_t sample_header_size = 40;
constexpr std::uint32_t max_samples = 16;
constexpr unsigned sample_16_bit = 0x10;

// The counts of the file header.
struct XmCounts {
    std::uint32_t song_length, channels, patterns, instruments, tempo, bpm;
};

bool fail(Why& why, const char* text)
{
    std::snprintf(why.text, sizeof why.text, "%s", text);
    return false;
}

bool check_file_header(const FileBytes& f, XmCounts& c, std::uint64_t& at, Why& why)
{
    if (f.size < header_fields_at + 20 + order_table_size
        || std::memcmp(f.data, xm_magic, magic_size) != 0 || f.data[37] != 0x1a)
        return fail(why, "not an XM module");
    if (read_u16(f, 58) != 0x0104)
        return fail(why, "an XM version other than 1.04");
    const std::uint32_t header_size = read_u32(f, 60);
    c = {read_u16(f, 64), read_u16(f, 68), read_u16(f, 70),
         read_u16(f, 72), read_u16(f, 76), read_u16(f, 78)};
    if (c.song_length < 1 || c.song_length > 256 || c.channels < 1 || c.channels > 32
        || c.patterns > 256 || c.instruments > 128 || c.tempo < 1 || c.tempo > 31 || c.bpm < 32
        || c.bpm > 255)
        return fail(why, "header counts out of range");
    at = header_fields_at + std::uint64_t(header_size);
    if (header_size < 20 + c.song_length || at > f.size)
        return fail(why, "a header size that does not fit the file");
    return true;
}

bool check_patterns(const FileBytes& f, const XmCounts& c, std::uint64_t& at, Why& why)
{
    for (std::uint32_t p = 0; p < c.patterns; ++p) {
        if (at + pattern_header_size > f.size)
            return fail(why, "a pattern past the end of the file");
        const std::uint32_t length = read_u32(f, at);
        const std::uint32_t rows = read_u16(f, at + 5);
        if (length < pattern_header_size || f.data[at + 4] != 0 || rows < 1 || rows > 256)
            return fail(why, "a pattern header out of range");
        at += std::uint64_t(length) + read_u16(f, at + 7);
        if (at > f.size)
            return fail(why, "a pattern past the end of the file");
    }
    return true;
}

// One instrument: its header, its sample headers, then the samples' data.
bool check_instrument(const FileBytes& f, std::uint64_t& at, Why& why)
{
    if (at + empty_instrument_size > f.size)
        return fail(why, "an instrument past the end of the file");
    const std::uint32_t size = read_u32(f, at);
    const std::uint32_t samples = read_u16(f, at + 27);
    const std::uint32_t read_size = samples > 0 ? instrument_size : empty_instrument_size;
    if (size < empty_instrument_size || samples > max_samples)
        return fail(why, "an instrument header out of range");
    if (at + (size > read_size ? size : read_size) > f.size)
        return fail(why, "an instrument past the end of the file");
    at += size;
    if (samples == 0)
        return true;
    if (at + std::uint64_t(samples) * sample_header_size > f.size)
        return fail(why, "a sample header past the end of the file");
    std::uint64_t data = 0;
    for (std::uint32_t s = 0; s < samples; ++s) {
        const std::uint64_t header = at + std::uint64_t(s) * sample_header_size;
        const std::uint32_t length = read_u32(f, header);
        if ((f.data[header + 14] & sample_16_bit) != 0 && length % 2 != 0)
            return fail(why, "a 16-bit sample of an odd number of bytes");
        data += length;
    }
    at += std::uint64_t(samples) * sample_header_size + data;
    if (at > f.size)
        return fail(why, "a sample past the end of the file");
    return true;
}

} // namespace

bool check_xm(const FileBytes& file, Why& why)
{
    XmCounts counts;
    std::uint64_t at = 0;
    if (!check_file_header(file, counts, at, why) || !check_patterns(file, counts, at, why))
        return false;
    for (std::uint32_t i = 0; i < counts.instruments; ++i)
        if (!check_instrument(file, at, why))
            return false;
    return true;
}
