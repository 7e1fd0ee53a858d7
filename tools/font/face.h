// SPDX-License-Identifier: MIT
// The scroller font as a text picture: reading src/data/scroller_font.txt and
// writing the C++ table src/data/scroller_font.cpp from it. Shared by the
// generator, the PNG renderer and the tests, so all three read the picture the
// same way.
//
// The picture: lines starting with "//" and empty lines are ignored; every glyph,
// codes 0 to 255 in order, is a header line "<code> 0x<hex> <label>" followed by
// 16 rows of 8 characters, '.' unlit and '#' lit, leftmost pixel (bit 7) first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FaceGlyph {
    std::string label; // what follows the code on the header line, e.g. "'A'"
    std::array<std::uint8_t, 16> rows{};
};

using Face = std::array<FaceGlyph, 256>;

// Fills face from the picture text; on a malformed picture returns false and
// puts the line number and the fault into error.
bool parse_face(const std::string& text, Face& face, std::string& error);

// The whole generated scroller_font.cpp for the face.
std::string font_source(const Face& face);

// ".#####.." for 0x7c.
std::string row_picture(std::uint8_t bits);

// Reads a whole file; false when it cannot be opened.
bool read_text_file(const std::string& path, std::string& text);
