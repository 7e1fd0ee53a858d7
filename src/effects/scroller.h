// SPDX-License-Identifier: MIT
// The wave scroller: a grid of colour cells that moves three slices a frame,
// a character stamped into its entry every third frame, drawn with a fixed
// horizontal bend, a travelling vertical wave and a drop shadow.
#pragma once

#include "geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int sine_entries = 250;
// 0..194 shown; 195 keeps the newest character's last column, 196 and 197
// stay empty so that the shift brings blanks into 193 and 194.
constexpr int grid_slices = last_shown_slice + 1 + scroll_step;
constexpr int grid_cells = 26; // font rows 2..14, each two cells high

// Its start values are the initialisers, but for the sine table, which
// reset_scroller builds.
struct ScrollerState {
    std::array<int, sine_entries> sine_table = {};
    std::array<std::array<int, grid_cells>, grid_slices> scroll_grid = {};
    std::size_t text_cursor = 0;
};

// The colour of cell c of a stamped character: dark red at the top, dull
// yellow at the bottom, packed for the screen.
int strip_colour(int cell);

void build_sine_table(ScrollerState& s);
void reset_scroller(ScrollerState& s);
void stamp_glyph(ScrollerState& s);
void scroll_and_draw(ScrollerState& s, std::int32_t frame_phase);
