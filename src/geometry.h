// SPDX-License-Identifier: MIT
// Where everything sits: the window, the slide, the scroller's strip and its
// shadow, and which of the strip's slices are shown, stamped and moved. The
// shell, the effects, the picture generator, the launcher's window rule and
// the tests all read them here.
#pragma once

// The window: 320 x 240 pixels of 16 bits.
constexpr int window_width = 320;
constexpr int window_height = 240;
constexpr int window_bits = 16;
// What lies around the window's picture wherever it is shown on a larger
// area (the web page, the installed page's splash screen), as 0xRRGGBB.
constexpr int backdrop_rgb = 0x000000;

// The slide show's pictures, each slide_width x slide_height with its top-left
// corner at (slide_x, slide_y).
constexpr int slide_count = 16;
constexpr int slide_width = 128;
constexpr int slide_height = 120;
constexpr int slide_x = 10;
constexpr int slide_y = 110;
static_assert(slide_x + slide_width <= window_width && slide_y + slide_height <= window_height,
              "the slide lies inside the window");

// The strip is grid_cells cells high: font rows 2..14, each two cells.
constexpr int grid_cells = 26;

// Slice s, cell c of the strip is drawn near (strip_x + s, strip_y + c); its
// shadow shadow_dx to the right and shadow_dy lower.
constexpr int strip_x = 150;
constexpr int strip_y = 120;
constexpr int shadow_dx = 20;
constexpr int shadow_dy = 30;

// Slices 0..last_shown_slice are drawn; a character is stamped into
// first_entry_slice..last_entry_slice; the strip moves scroll_step slices a
// frame, and one character is stamped every scroll_step frames.
constexpr int last_shown_slice = 194;
constexpr int first_entry_slice = 189;
constexpr int last_entry_slice = 195;
constexpr int scroll_step = 3;
