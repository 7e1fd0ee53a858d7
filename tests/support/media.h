// SPDX-License-Identifier: MIT
// Stand-in media for the tests and the benchmarks: a background and sixteen
// slides made from formulas, as BMP files in either format the pictures may be
// stored in (24-bit, or 16-bit 5-6-5 with BI_BITFIELDS) and as the surfaces
// SDL's loader makes of those files; the stand-in module; and res/ folders
// holding all of it.
#pragma once

#include "intro.h"
#include "le_bytes.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<std::uint8_t, 3>;

// Pictures are numbered as the intro loads them: the background, then slide i.
constexpr int background_index = -1;

// The background is 320 x 240, slide i (115 - 4 i) x 120: no two slides alike,
// so a slide read from the wrong file shows, and none past the real slides'
// 128 x 120 at (10, 110).
int standin_width(int index);
int standin_height(int index);

// The background is a diagonal gradient; slide i is a flat colour of its own
// inside a white frame 3 pixels wide, so a wrong slide or a wrong alpha shows.
Rgb background_colour(int x, int y);
Rgb slide_colour(int index);
Rgb standin_pixel(int index, int x, int y);

// A whole BMP file; bits is 24 or 16.
Bytes standin_bmp(int index, int bits = 24);
// The picture as the intro's loader gives it; the caller frees it.
SDL_Surface* load_standin(int index, int bits = 24);
// All seventeen into the state's media fields; free_pictures releases them.
void attach_standins(IntroState& s, int bits = 24);

// One looping pattern on four channels, compiled from standin.song by xmgen.
Bytes standin_module();

// Writes back.dat, sl0.dat..sl15.dat and zozom.xm into res, which is made if
// need be. False when a file cannot be written.
bool write_res(const std::string& res, int bits = 24);

// A pixel of a 16-bit surface, read through its pitch.
std::uint16_t pixel_at(const SDL_Surface* surface, int x, int y);

Bytes read_bytes(const std::string& path);
bool write_bytes(const std::string& path, const Bytes& bytes);
