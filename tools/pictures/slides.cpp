// SPDX-License-Identifier: MIT
// The slide list: which picture each of the sixteen slides is, in the order
// the intro shows them. Neighbours differ in light and colour, so each fade
// reads as a change. The pictures themselves live in slides_*.cpp.
#include "slides.h"

namespace pic {
namespace {

using SlideMaker = Image (*)();

constexpr SlideMaker slides[slide_count] = {
    still_life, rose_window, sunset,    mandelbrot, voxel_landscape, snow_crystal,
    planet,     clockwork,   reef,      fern,       clouds,          harmonograph,
    galaxy,     tree,        metaballs, labyrinth,
};

// c -> g + c (1 - g) per channel: black becomes the ground g, white stays white.
void lift_to_ground(Image& img)
{
    for (int y = 0; y < img.h; ++y) {
        // A hair above the ground, so rounding cannot put it a step below.
        Rgb g = slide_ground(y + 0.5) + Rgb{1e-6, 1e-6, 1e-6};
        for (int x = 0; x < img.w; ++x) {
            Rgb c = at(img, x, y);
            Rgb clamped{clamp01(c.r), clamp01(c.g), clamp01(c.b)};
            at(img, x, y) = g + clamped * Rgb{1 - g.r, 1 - g.g, 1 - g.b};
        }
    }
}

} // namespace

Image make_slide(int index)
{
    Image img = slides[index]();
    lift_to_ground(img);
    return img;
}

} // namespace pic
