// SPDX-License-Identifier: MIT
// Renders frames of the real intro on SDL's dummy video driver and compares
// them, to hold the two SDL 1.2 implementations to the same picture:
//   frame_dump render OUT FRAME...   in a folder with res/, runs the frames
//                                    and writes OUT.FRAME for each one named
//   frame_dump compare A B           A and B must be identical but in the
//                                    slide's rectangle, where the blend may
//                                    differ by 1 in a 5-6-5 channel
// A dump is the slide rectangle the last blit wrote back (x, y, w, h as four
// 16-bit numbers) and then the 320 x 240 5-6-5 pixels, all little-endian.
#include "draw/pixel.h"
#include "intro.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int width = window_width, height = window_height;

struct Dump {
    SDL_Rect slide = {0, 0, 0, 0};
    std::vector<Uint16> pixels;
};

bool write_dump(const IntroState& s, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const Sint16 head[4] = {s.slide_rect.x, s.slide_rect.y, Sint16(s.slide_rect.w),
                            Sint16(s.slide_rect.h)};
    bool ok = std::fwrite(head, sizeof head, 1, f) == 1;
    for (int y = 0; y < height && ok; ++y)
        ok = std::fwrite(static_cast<const Uint8*>(screen->pixels) + y * screen->pitch, 2, width, f)
          == width;
    return std::fclose(f) == 0 && ok;
}

bool read_dump(const char* path, Dump& d)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    Sint16 head[4];
    d.pixels.resize(width * height);
    const bool ok = std::fread(head, sizeof head, 1, f) == 1
                 && std::fread(d.pixels.data(), 2, d.pixels.size(), f) == d.pixels.size();
    std::fclose(f);
    d.slide = {head[0], head[1], Uint16(head[2]), Uint16(head[3])};
    return ok;
}

int render(const char* out, char** frames, int frame_count)
{
    IntroState s;
    if (!load_pictures(s) || !open_window(s) || !prepare_pictures(s))
        return 2;
    reset_effects(s);
    int done = 0;
    for (int f = 0; f < frame_count; ++f) {
        const int wanted = std::atoi(frames[f]);
        for (; done <= wanted; ++done)
            run_frame(s);
        const std::string path = std::string(out) + "." + frames[f];
        if (!write_dump(s, path)) {
            std::fprintf(stderr, "frame_dump: cannot write %s\n", path.c_str());
            shut_down(s);
            return 2;
        }
    }
    shut_down(s);
    return 0;
}

int channel_gap(Uint16 a, Uint16 b)
{
    const int dr = std::abs((a >> 11) - (b >> 11));
    const int dg = std::abs((a >> 5 & 63) - (b >> 5 & 63));
    const int db = std::abs((a & 31) - (b & 31));
    return std::max(dr, std::max(dg, db));
}

int compare(const char* path_a, const char* path_b)
{
    Dump a, b;
    if (!read_dump(path_a, a) || !read_dump(path_b, b)) {
        std::fprintf(stderr, "frame_dump: cannot read %s or %s\n", path_a, path_b);
        return 2;
    }
    if (std::memcmp(&a.slide, &b.slide, sizeof a.slide) != 0) {
        std::printf("slide rectangles differ\n");
        return 1;
    }
    const SDL_Rect r = a.slide;
    int inside_off_by_one = 0, inside_worse = 0, outside_off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int gap = channel_gap(a.pixels[y * width + x], b.pixels[y * width + x]);
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside)
                outside_off += gap != 0;
            else if (gap == 1)
                ++inside_off_by_one;
            else if (gap > 1)
                ++inside_worse;
        }
    std::printf("slide %dx%d at (%d, %d): %d pixels off by 1, %d by more; %d differ outside\n", r.w,
                r.h, r.x, r.y, inside_off_by_one, inside_worse, outside_off);
    return inside_worse == 0 && outside_off == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 4 && std::strcmp(argv[1], "render") == 0)
        return render(argv[2], argv + 3, argc - 3);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: frame_dump render OUT FRAME... | frame_dump compare A B\n");
    return 2;
}
