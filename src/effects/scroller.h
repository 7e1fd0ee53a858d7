// The wave scroller: a grid of colour cells that moves three slices a frame,
// a character stamped into its entry every third frame, drawn with a fixed
// horizontal bend, a travelling vertical wave and a drop shadow.
#pragma once

#include "intro.h"

void build_sine_table(IntroState& s);
void clear_scroll_grid(IntroState& s);
void stamp_glyph(IntroState& s);
void scroll_and_draw(IntroState& s);
