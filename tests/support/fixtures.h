// Small fixtures shared by the in-process tests: 16-bit screens, stand-in
// pictures, and an IntroState wired to them as start-up would leave it.
#pragma once

#include "intro.h"

#include <string>
#include <vector>

// A 320 x 240 5-6-5 software surface; pitch in bytes, 0 for the usual 640.
SDL_Surface* make_screen(int pitch = 0);
// A 24-bit picture filled with one colour, as the loader gives BMPs.
SDL_Surface* make_picture(int w, int h, Uint8 r, Uint8 g, Uint8 b);
// A 24-bit 320 x 240 background with a gentle two-way gradient.
SDL_Surface* make_background();

// An intro on its first frame: tables built, fixture pictures in place, the
// given screen attached. The caller owns and frees the surfaces.
void prepare_intro(IntroState& s, SDL_Surface* screen);
void free_pictures_of(IntroState& s);

// The strip's cells for slices [first, first + width) as string art, one line
// per cell: '#' lit, '.' empty.
std::string grid_art(const IntroState& s, int first, int width, int cell_from = 0, int cell_to = 25);
// Blank string art of the given width, and the heart (code 3) as the strip
// holds it right after its stamp: cells 0..25 down, slices 189..195 across.
std::string blank_art(int width);
extern const char* const heart_art;
// Index of the first occurrence of ch in the message, or -1.
int text_index_of(char ch);
