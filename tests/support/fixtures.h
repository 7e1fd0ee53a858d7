// SPDX-License-Identifier: MIT
// Fixtures shared by the in-process tests: 16-bit screens, an IntroState wired
// to them as start-up would leave it, the strip as string art, and a plain
// copy of the scroller's drawing loop to hold the real one against.
#pragma once

#include "draw/pixel.h"
#include "intro.h"
#include "support/media.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// A 320 x 240 5-6-5 software surface; pitch in bytes, 0 for the usual 640. One
// made on a pitch of its own does not own its pixels: free_screen frees both.
SDL_Surface* make_screen(int pitch = 0);
void free_screen(SDL_Surface* surface);

// An intro on its first frame: tables built, the stand-in pictures in place,
// the given screen attached. free_pictures releases the pictures.
void prepare_intro(IntroState& s, SDL_Surface* screen);

// A prepared intro on a screen of its own, filled grey so that every pixel
// the test did not expect to change shows.
struct IntroTest : ::testing::Test {
    static constexpr std::uint16_t grey = 0x4208;
    IntroState s;
    SDL_Surface* surface = nullptr;

    void SetUp() override;
    void TearDown() override;
    void fill(std::uint16_t v);
    std::uint16_t at(int x, int y) const { return pixel_at(surface, x, y); }
};

// The strip's cells for slices [first, first + width) as string art, one line
// per cell: '#' lit, '.' empty.
std::string grid_art(const ScrollerState& s, int first, int width, int cell_from = 0,
                     int cell_to = grid_cells - 1);
// Blank string art of the given width, and the heart (code 3) as the strip
// holds it right after its stamp: cells 0..25 down, slices 189..195 across.
std::string blank_art(int width);
extern const char* const heart_art;
// Index of the first occurrence of ch in the message, or -1.
int text_index_of(char ch);

// The drawing loop as first written, every pixel through a clipped store that
// honours the pitch: each shown cell's shadow block, then its letter block,
// from the grid before the shift. Layers picks both (the intro's order), or
// the shadows or the letters alone.
enum class Layers { both, shadows, letters };
void plain_draw(const ScrollerState& s, std::int32_t frame_phase, SDL_Surface* target,
                Layers layers = Layers::both);
// The plain shift: every shown slice takes the one three to its right.
void plain_shift(ScrollerState& s);
// A clipped store into any 16-bit surface.
void plain_store(SDL_Surface* target, int x, int y, int colour);
