// SPDX-License-Identifier: MIT
// Hostile and odd media made to order: BMP files with any header the format
// allows, good or bad, and a small XM module with one sample, spoiled in one
// chosen way. The pictures' pixels come from a string-art picture of two
// colours, so every variant that loads holds the same picture.
#pragma once

#include "le_bytes.h"

#include <climits>
#include <cstdint>
#include <string>

// Two colours every BMP depth stores exactly: white ('#') and red ('.').
extern const char* const hostile_art; // 24 x 16 pixels
int art_width();
int art_height();

// A stored size that is the drawn one.
constexpr std::int64_t as_drawn = INT64_MIN;

struct BmpSpec {
    int width = 0, height = 0;            // 0: the art's size; height < 0 is stored top-down
    int bits = 24;                        // 1, 4, 8, 16 (5-5-5), 24 or 32
    bool alpha_mask = false;              // 32-bit: a 124-byte header with an alpha mask
    std::int64_t stored_width = as_drawn; // written into the header instead
    std::int64_t stored_height = as_drawn;
    std::uint32_t colours_used = 0; // palette size written in the header, 0: as needed
    std::size_t cut_to = 0;         // the file is cut to this many bytes when not 0
};

// The art, scaled up to the given size by repeating it, as a BMP file.
Bytes hostile_bmp(const BmpSpec& layout);

enum class XmFault {
    none,        // plays
    mp3_sync,    // starts with FF FF, as an MP3 frame would
    odd_16bit,   // a 16-bit sample of an odd number of bytes
    sample_cut,  // the sample's data runs past the end of the file
    pattern_cut, // a pattern runs past the end of the file
    counts,      // 300 instruments
};
Bytes hostile_xm(XmFault fault);
