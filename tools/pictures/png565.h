// SPDX-License-Identifier: MIT
// The window's 5-6-5 pixels as 8-bit channels, and a PNG of them: what every
// tool that shows a picture or a frame as the screen shows it writes through
// (the pictures' PNGs and sheet, the web page's poster).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pic {

// The 8-bit channels of a 5-6-5 pixel, widened so that the top bits are the
// stored ones (v << 3 | v >> 2 for red and blue): a truncating conversion
// gives back the same pixel, and the browser widens the canvas so too.
struct Rgb8 {
    unsigned r, g, b;
};
Rgb8 widen_565(std::uint16_t v);

// A PNG of exactly what the screen shows: the 5-6-5 values widened to 8 bits,
// w x h of them, row after row.
bool write_png565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix);

} // namespace pic
