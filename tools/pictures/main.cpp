// tavolin_pictures: renders the intro's background and sixteen slides and
// writes them as 16-bit 5-6-5 BMPs, res/back.dat and res/sl0.dat..sl15.dat.
//
//   tavolin_pictures OUT_DIR            the seventeen .dat files
//   tavolin_pictures OUT_DIR PNG_DIR    also back.png, sl0.png..sl15.png, a
//                                       4 x 4 sheet.png of all slides and
//                                       composite.png (slide 0 on the background)
//
// The PNGs hold the dithered 5-6-5 pixels, so they show what the window shows.
#include "picture.h"

#include <cstdio>
#include <string>
#include <thread>

using namespace pic;

namespace {

bool write_all(const std::string& out, const std::string& png)
{
    bool ok = true;
    // Each picture depends on nothing but its own code, so they render side by
    // side; the bytes are the same whichever thread finishes first.
    std::vector<Image> slides(slide_total);
    Image background;
    std::vector<std::thread> workers;
    for (int i = 0; i < slide_total; ++i) workers.emplace_back([&slides, i] { slides[i] = make_slide(i); });
    workers.emplace_back([&background] { background = make_background(); });
    for (std::thread& t : workers) t.join();

    std::vector<std::uint16_t> back = dither_565(background);
    ok &= write_bmp565(out + "/back.dat", screen_w, screen_h, back);
    if (!png.empty()) ok &= write_png565(png + "/back.png", screen_w, screen_h, back);

    std::vector<std::uint16_t> composite = back;
    int sheet_w = 4 * slide_w, sheet_h = 4 * slide_h;
    std::vector<std::uint16_t> sheet(std::size_t(sheet_w) * sheet_h);
    for (int i = 0; i < slide_total; ++i) {
        const Image& img = slides[i];
        std::vector<std::uint16_t> pix = dither_565(img);
        ok &= write_bmp565(out + "/sl" + std::to_string(i) + ".dat", img.w, img.h, pix);
        if (png.empty()) continue;
        ok &= write_png565(png + "/sl" + std::to_string(i) + ".png", img.w, img.h, pix);
        for (int y = 0; y < img.h && y < slide_h; ++y)
            for (int x = 0; x < img.w && x < slide_w; ++x) {
                sheet[std::size_t((i / 4) * slide_h + y) * sheet_w + (i % 4) * slide_w + x] = pix[std::size_t(y) * img.w + x];
                if (i == 0) composite[std::size_t(slide_y + y) * screen_w + slide_x + x] = pix[std::size_t(y) * img.w + x];
            }
    }
    if (!png.empty()) {
        ok &= write_png565(png + "/sheet.png", sheet_w, sheet_h, sheet);
        ok &= write_png565(png + "/composite.png", screen_w, screen_h, composite);
    }
    return ok;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [PNG_DIR]\n", argv[0]);
        return 2;
    }
    if (!write_all(argv[1], argc == 3 ? argv[2] : "")) {
        std::fprintf(stderr, "%s: could not write the pictures\n", argv[0]);
        return 1;
    }
    return 0;
}
