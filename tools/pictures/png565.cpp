// SPDX-License-Identifier: MIT
// The 5-6-5 widening and the PNG writer of png565.h, through stb_image_write.
#include "png565.h"

#include <stb/stb_image_write.h>

namespace pic {

Rgb8 widen_565(std::uint16_t v)
{
    // Red is the top five bits, green the middle six, blue the low five.
    unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    // Repeating the top bits below makes full scale reach 255: 31 gives 248 | 7.
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

bool write_png565(const std::string& path, int w, int h, const std::vector<std::uint16_t>& pix)
{
    // Zero-filled, so pixels missing from a short pix come out black; surplus values are ignored.
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < pix.size() && i < std::size_t(w) * h; ++i) {
        const Rgb8 c = widen_565(pix[i]);
        rgb[i * 3 + 0] = (unsigned char)c.r;
        rgb[i * 3 + 1] = (unsigned char)c.g;
        rgb[i * 3 + 2] = (unsigned char)c.b;
    }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

} // namespace pic
