// font_png: pictures of the scroller font, for looking at the face.
//   font_png [options] SHEET.png LINE.png
// SHEET.png: all 256 glyphs as a 16 x 16 sheet, row and column labelled in hex.
//   The part of each glyph the scroller shows (rows 2..14, bits 7..1) sits on a
//   lighter ground; pixels lit outside it are drawn in blue.
// LINE.png: a line of text as the scroller draws it: font rows 2..14 doubled,
//   each lit cell a 2 x 2 block coloured by its cell from red to yellow, a black
//   shadow 20 right and 30 down, 9 slices per character, on a dark ground.
// Options:
//   --text STRING  the line to draw (default: the message after its lead-in)
//   --chars N      how many message characters the default line takes (40)
//   --bend PHASE   bend the line with the scroller's two sine waves at PHASE
//   --scale N      enlarge both pictures N times (default 3 for the sheet,
//                  2 for the line)
//   --face FILE    read the glyphs from a font picture instead of the built-in
//                  table (to look at edits before regenerating)
#include "face.h"

#include "data/scroll_text.h"
#include "data/scroller_font.h"

// libstb carries the implementation; only the declarations are wanted here.
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int w_, int h_, Rgb ground) : w(w_), h(h_), px(std::size_t(w_) * h_, ground) {}
    void put(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[std::size_t(y) * w + x] = c;
    }
    void block(int x, int y, int n, Rgb c)
    {
        for (int dy = 0; dy < n; ++dy)
            for (int dx = 0; dx < n; ++dx)
                put(x + dx, y + dy, c);
    }
};

bool write_png(const Image& img, int scale, const char* path)
{
    std::vector<unsigned char> out(std::size_t(img.w) * scale * img.h * scale * 3);
    std::size_t k = 0;
    for (int y = 0; y < img.h * scale; ++y)
        for (int x = 0; x < img.w * scale; ++x) {
            const Rgb c = img.px[std::size_t(y / scale) * img.w + x / scale];
            out[k++] = c.r;
            out[k++] = c.g;
            out[k++] = c.b;
        }
    return stbi_write_png(path, img.w * scale, img.h * scale, 3, out.data(), img.w * scale * 3) != 0;
}

using Glyphs = std::array<std::uint8_t, 4096>;

void draw_glyph_plain(Image& img, const Glyphs& font, int code, int x0, int y0, Rgb ink)
{
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b)
            if (font[code * 16 + r] & (0x80 >> b))
                img.put(x0 + b, y0 + r, ink);
}

Image sheet(const Glyphs& font)
{
    const int cell = 10, label = 20; // glyph 8 x 16 plus a 2-pixel gutter
    const Rgb ground{40, 40, 48}, shown{72, 72, 84}, ink{255, 236, 160}, outside{80, 160, 255},
        label_ink{150, 150, 170};
    Image img(label + 16 * cell, label + 16 * 18, Rgb{20, 20, 24});
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        draw_glyph_plain(img, font, hex[i], label + i * cell, 0, label_ink);
        draw_glyph_plain(img, font, hex[i], 6, label + i * 18, label_ink);
    }
    for (int code = 0; code < 256; ++code) {
        const int x0 = label + (code % 16) * cell, y0 = label + (code / 16) * 18;
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 8; ++b) {
                const bool in_view = r >= 2 && r <= 14 && b <= 6;
                const bool lit = font[code * 16 + r] & (0x80 >> b);
                img.put(x0 + b, y0 + r, lit ? (in_view ? ink : outside) : (in_view ? shown : ground));
            }
    }
    return img;
}

int sine(int i)
{
    return int(30.0 * std::sin((i % 250) * 3.14 / 125.0));
}

Image line(const Glyphs& font, const std::string& text, bool bend, int phase)
{
    const int slices = int(text.size()) * 9;
    const int margin = bend ? 34 : 4;
    Image img(slices + 2 * margin + 22, 26 + 2 * margin + 32, Rgb{14, 12, 30});
    for (int s = 0; s < slices; ++s) {
        const int ch = static_cast<unsigned char>(text[s / 9]);
        const int b = 7 - s % 9; // columns 7..1 drawn, then two empty slices
        for (int c = 0; c < 26 && b >= 1; ++c) {
            if (!(font[ch * 16 + 2 + c / 2] & (1 << b)))
                continue;
            const Rgb colour{(unsigned char)(158 + 2 * c), (unsigned char)(28 + 7 * c),
                             (unsigned char)(12 + 3 * c)};
            const int x = margin + s + (bend ? sine(s + c) : 0);
            const int y = margin + c + (bend ? sine(phase + s + c) : 0);
            img.block(x + 20, y + 30, 2, Rgb{0, 0, 0});
            img.block(x, y, 2, colour);
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    std::string text, face_path;
    bool have_text = false, bend = false;
    int chars = 40, phase = 0, scale = 0;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--text" && more)
            text = argv[++i], have_text = true;
        else if (a == "--chars" && more)
            chars = std::atoi(argv[++i]);
        else if (a == "--bend" && more)
            bend = true, phase = std::atoi(argv[++i]);
        else if (a == "--scale" && more)
            scale = std::atoi(argv[++i]);
        else if (a == "--face" && more)
            face_path = argv[++i];
        else if (a.rfind("--", 0) == 0)
            files.clear(), files.push_back(nullptr), i = argc;
        else
            files.push_back(argv[i]);
    }
    if (files.size() != 2 || !files[0]) {
        std::fprintf(stderr, "usage: font_png [--text STRING] [--chars N] [--bend PHASE] "
                             "[--scale N] [--face PICTURE.txt] SHEET.png LINE.png\n");
        return 2;
    }

    Glyphs font = scroller_font;
    if (!face_path.empty()) {
        std::string pic, error;
        Face face;
        if (!read_text_file(face_path, pic) || !parse_face(pic, face, error)) {
            std::fprintf(stderr, "font_png: %s: %s\n", face_path.c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            return 1;
        }
        for (int code = 0; code < 256; ++code)
            for (int r = 0; r < 16; ++r)
                font[code * 16 + r] = face[code].rows[r];
    }
    if (!have_text) {
        const char* start = scroll_text.data() + 30;
        text.assign(start, strnlen(start, std::size_t(chars > 0 ? chars : 0)));
    }

    if (!write_png(sheet(font), scale > 0 ? scale : 3, files[0]) ||
        !write_png(line(font, text, bend, phase), scale > 0 ? scale : 2, files[1])) {
        std::fprintf(stderr, "font_png: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
