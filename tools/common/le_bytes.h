// SPDX-License-Identifier: MIT
// Little-endian byte writers for the files the project writes itself: BMP
// pictures, the XM module, WAV renders and the tests' stand-in media. Every
// such format stores its integers least significant byte first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void put8(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void put16(Bytes& b, std::uint32_t v)
{
    put8(b, v & 0xff);
    put8(b, (v >> 8) & 0xff);
}

inline void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A fixed-size text field: s cut to size, or padded to it with pad.
inline void put_text(Bytes& b, std::string_view s, std::size_t size, char pad = ' ')
{
    for (std::size_t i = 0; i < size; ++i)
        put8(b, i < s.size() ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(pad));
}

// A tag or name as it stands, without its terminating zero.
inline void put_chars(Bytes& b, std::string_view s)
{
    b.insert(b.end(), s.begin(), s.end());
}
