// SPDX-License-Identifier: MIT
// The wave scroller: a grid of colour cells that moves scroll_step slices a
// frame, a character stamped into its entry every scroll_step frames, drawn
// with a fixed horizontal bend, a travelling vertical wave and a drop shadow.
#pragma once

#include "geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int sine_entries = 250;
// 0..last_shown_slice shown; last_entry_slice keeps the newest character's
// last column, and the scroll_step - 1 slices after it stay empty so that the
// shift brings blanks into the last shown ones.
constexpr int grid_slices = last_shown_slice + 1 + scroll_step;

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
