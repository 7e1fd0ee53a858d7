// The slide list: which picture each of the sixteen slides is, in the order
// the intro shows them. The pictures themselves live in slides_*.cpp.
#include "slides.h"

namespace pic {
namespace {

struct SlideEntry {
    const char* name;
    Image (*make)();
};

constexpr SlideEntry slides[slide_total] = {
    {"still life", still_life},     {"mandelbrot", mandelbrot},   {"sunset", sunset},
    {"julia", julia},               {"voxel landscape", voxel_landscape},
    {"tunnel", tunnel},             {"planet", planet},           {"fern", fern},
    {"plasma", plasma},             {"chain", chain},             {"city", city},
    {"newton", newton},             {"galaxy", galaxy},           {"tree", tree},
    {"metaballs", metaballs},       {"sponge", sponge},
};

}   // namespace

Image make_slide(int index) { return slides[index].make(); }
const char* slide_name(int index) { return slides[index].name; }

}   // namespace pic
