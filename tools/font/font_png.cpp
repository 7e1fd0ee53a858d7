// SPDX-License-Identifier: MIT
// font_png: pictures of the scroller font, for looking at the face.
//   font_png [options] SHEET.png LINE.png
// SHEET.png: all 256 glyphs as a 16 x 16 sheet, row and column labelled in hex.
//   The part of each glyph the scroller shows (rows 2..14, bits 7..1) sits on a
//   lighter ground; pixels lit outside it are drawn in blue.
// LINE.png: a line of text as the scroller draws it, with the scroller's own
//   wave table, gradient, cells and shadow offset: font rows 2..14 doubled,
//   each lit cell a 2 x 2 block coloured by its cell from red to yellow, a black
//   shadow below and to the right, 9 slices per character, on a dark ground.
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
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "geometry.h"

// libstb carries the implementation; only the declarations are wanted here.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// A picture being drawn, w x h pixels row by row.
struct Image {
    int w, h;
    std::vector<Rgb> px;
};

Image blank_image(int w, int h, Rgb ground)
{
    return Image{w, h, std::vector<Rgb>(std::size_t(w) * h, ground)};
}

void put(Image& img, int x, int y, Rgb c)
{
    if (x >= 0 && y >= 0 && x < img.w && y < img.h)
        img.px[std::size_t(y) * img.w + x] = c;
}

void put_block(Image& img, int x, int y, int n, Rgb c)
{
    for (int dy = 0; dy < n; ++dy)
        for (int dx = 0; dx < n; ++dx)
            put(img, x + dx, y + dy, c);
}

// Each pixel becomes a scale x scale square, so the face can be looked at.
bool write_png(const Image& img, int scale, const char* path)
{
    const int w = img.w * scale, h = img.h * scale;
    std::vector<unsigned char> out(std::size_t(w) * h * 3);
    std::size_t k = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = img.px[std::size_t(y / scale) * img.w + x / scale];
            out[k++] = c.r;
            out[k++] = c.g;
            out[k++] = c.b;
        }
    return stbi_write_png(path, w, h, 3, out.data(), w * 3) != 0;
}

using Glyphs = std::array<std::uint8_t, 4096>;

bool lit(const Glyphs& font, int code, int r, int b)
{
    return (font[code * 16 + r] & (0x80 >> b)) != 0;
}

void draw_glyph_plain(Image& img, const Glyphs& font, int code, int x0, int y0, Rgb ink)
{
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b)
            if (lit(font, code, r, b))
                put(img, x0 + b, y0 + r, ink);
}

// The sheet: glyph cells of 8 x 16 with a 2-pixel gutter, after a 20-pixel
// band of hex labels along the top and the left.
constexpr int sheet_cell_w = 10, sheet_cell_h = 18, sheet_label = 20;

// Sheet colours by [lit][inside the shown window].
constexpr Rgb sheet_colours[2][2] = {
    {{40, 40, 48}, {72, 72, 84}},      // unlit: outside, inside
    {{80, 160, 255}, {255, 236, 160}}, // lit: outside (never seen), inside
};

void draw_sheet_labels(Image& img, const Glyphs& font)
{
    const Rgb ink{150, 150, 170};
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        draw_glyph_plain(img, font, hex[i], sheet_label + i * sheet_cell_w, 0, ink);
        draw_glyph_plain(img, font, hex[i], 6, sheet_label + i * sheet_cell_h, ink);
    }
}

void draw_sheet_glyph(Image& img, const Glyphs& font, int code)
{
    const int x0 = sheet_label + (code % 16) * sheet_cell_w;
    const int y0 = sheet_label + (code / 16) * sheet_cell_h;
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b) {
            const bool in_view = r >= 2 && r <= 14 && b <= 6;
            put(img, x0 + b, y0 + r, sheet_colours[lit(font, code, r, b)][in_view]);
        }
}

Image sheet(const Glyphs& font)
{
    Image img = blank_image(sheet_label + 16 * sheet_cell_w, sheet_label + 16 * sheet_cell_h,
                            Rgb{20, 20, 24});
    draw_sheet_labels(img, font);
    for (int code = 0; code < 256; ++code)
        draw_sheet_glyph(img, font, code);
    return img;
}

// The scroller's wave table entry, as the intro builds it.
int sine(int i)
{
    static const ScrollerState wave = [] {
        ScrollerState s;
        build_sine_table(s);
        return s;
    }();
    return wave.sine_table[i % sine_entries];
}

// The strip's gradient, dark red in the top cell to dull yellow in the bottom
// one: the intro's own colour, packed with no bits lost as 8-8-8 (blue at bit
// 0, as the pixel layer wants) rather than for the 16-bit screen.
Rgb gradient(int cell)
{
    pixel_packing = {0, 16, 0, 8, 0};
    const int packed = strip_colour(cell);
    return Rgb{(unsigned char)(packed >> 16), (unsigned char)(packed >> 8), (unsigned char)packed};
}

// Slice s of the line shows column 7 - s % 9 of its character: bits 7..1,
// then two empty slices.
void draw_line_slice(Image& img, const Glyphs& font, int ch, int s, int margin, bool bend,
                     int phase)
{
    const int b = 7 - s % 9;
    for (int c = 0; c < grid_cells && b >= 1; ++c) {
        if (!(font[ch * 16 + 2 + c / 2] & (1 << b)))
            continue;
        const int x = margin + s + (bend ? sine(s + c) : 0);
        const int y = margin + c + (bend ? sine(phase + s + c) : 0);
        put_block(img, x + shadow_dx, y + shadow_dy, 2, Rgb{0, 0, 0});
        put_block(img, x, y, 2, gradient(c));
    }
}

Image line(const Glyphs& font, const std::string& text, bool bend, int phase)
{
    const int slices = int(text.size()) * 9;
    const int margin = bend ? 34 : 4;
    // Room for the shadow's 2 x 2 blocks beyond the letters'.
    Image img = blank_image(slices + 2 * margin + shadow_dx + 2,
                            grid_cells + 2 * margin + shadow_dy + 2, Rgb{14, 12, 30});
    for (int s = 0; s < slices; ++s)
        draw_line_slice(img, font, static_cast<unsigned char>(text[s / 9]), s, margin, bend, phase);
    return img;
}

struct Options {
    std::string text, face_path;
    bool have_text = false, bend = false;
    int chars = 40, phase = 0, scale = 0;
    std::vector<const char*> files;
};

// Takes the value of an option that has one; false when it is missing.
bool option_value(int argc, char** argv, int& i, const char*& value)
{
    if (i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}

bool parse_option(int argc, char** argv, int& i, Options& o)
{
    const std::string a = argv[i];
    const char* v = nullptr;
    if (a.rfind("--", 0) != 0) {
        o.files.push_back(argv[i]);
        return true;
    }
    if (!option_value(argc, argv, i, v))
        return false;
    if (a == "--text")
        o.text = v, o.have_text = true;
    else if (a == "--chars")
        o.chars = std::atoi(v);
    else if (a == "--bend")
        o.bend = true, o.phase = std::atoi(v);
    else if (a == "--scale")
        o.scale = std::atoi(v);
    else if (a == "--face")
        o.face_path = v;
    else
        return false;
    return true;
}

bool parse_options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
        if (!parse_option(argc, argv, i, o))
            return false;
    return o.files.size() == 2;
}

// The glyphs of a font picture, to look at edits before regenerating the table.
bool load_face(const std::string& path, Glyphs& font)
{
    std::string pic, error;
    Face face;
    if (!read_text_file(path, pic) || !parse_face(pic, face, error)) {
        std::fprintf(stderr, "font_png: %s: %s\n", path.c_str(),
                     error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    for (int code = 0; code < 256; ++code)
        for (int r = 0; r < 16; ++r)
            font[code * 16 + r] = face[code].rows[r];
    return true;
}

// The message's first characters after its 30 lead-in blanks.
std::string message_opening(int chars)
{
    const char* start = scroll_text.data() + 30;
    return std::string(start, strnlen(start, std::size_t(chars > 0 ? chars : 0)));
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse_options(argc, argv, o)) {
        std::fprintf(stderr, "usage: font_png [--text STRING] [--chars N] [--bend PHASE] "
                             "[--scale N] [--face PICTURE.txt] SHEET.png LINE.png\n");
        return 2;
    }
    Glyphs font = scroller_font;
    if (!o.face_path.empty() && !load_face(o.face_path, font))
        return 1;
    const std::string text = o.have_text ? o.text : message_opening(o.chars);
    if (!write_png(sheet(font), o.scale > 0 ? o.scale : 3, o.files[0])
        || !write_png(line(font, text, o.bend, o.phase), o.scale > 0 ? o.scale : 2, o.files[1])) {
        std::fprintf(stderr, "font_png: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
