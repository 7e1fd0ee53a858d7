// SPDX-License-Identifier: MIT
// The scroller's colours as plain 8-bit RGB: its letters' gradient, dark red at
// the top cell to dull yellow at the bottom one. The scroller packs them for
// the screen; the icon draws its letters in the same gradient, and the tests
// read the ends from here.
#pragma once

#include "geometry.h"

struct StripRgb {
    int r, g, b;
};

// Cell 0's colour, and what each cell further down adds to it.
constexpr StripRgb strip_top = {158, 28, 12};
constexpr StripRgb strip_cell_step = {2, 7, 3};

constexpr StripRgb strip_rgb(int cell)
{
    return {strip_top.r + strip_cell_step.r * cell, strip_top.g + strip_cell_step.g * cell,
            strip_top.b + strip_cell_step.b * cell};
}

constexpr StripRgb strip_bottom = strip_rgb(grid_cells - 1);
static_assert(strip_bottom.r <= 255 && strip_bottom.g <= 255 && strip_bottom.b <= 255,
              "the gradient's bottom cell is still an 8-bit colour");
