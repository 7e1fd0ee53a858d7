// SPDX-License-Identifier: MIT
// font_gen: writes the C++ font table from the font picture.
//   font_gen src/data/scroller_font.txt src/data/scroller_font.cpp
#include "face.h"

#include <cstdio>
#include <fstream>

// Turns the picture into the table in one pass: the text is read and parsed in full before the
// output is opened, so a malformed picture leaves an existing table untouched. Exits with 2 on
// wrong usage, 1 on a failed step.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_gen PICTURE.txt OUTPUT.cpp\n");
        return 2;
    }
    std::string text, error;
    Face face;
    if (!read_text_file(argv[1], text)) {
        std::fprintf(stderr, "font_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!parse_face(text, face, error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << font_source(face);
    // A failed open shows up here too, since the stream stays failed through the insertion.
    if (!out) {
        std::fprintf(stderr, "font_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
