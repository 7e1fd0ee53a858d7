// Stand-in media for the benchmarks and bench/measure.sh: BMP pictures in
// either of the two candidate stored formats (24-bit, or 16-bit 5-6-5 with
// BI_BITFIELDS) and a small looping XM module, all made here from formulas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int slide_width = 140;    // fits the window's left half below the text
constexpr int slide_height = 120;

// A whole BMP file, bits 24 or 16 (5-6-5). index -1 is the background
// (320 x 240), 0..15 the slides.
std::vector<std::uint8_t> fixture_picture(int index, int bits);
// An eight-channel XM module of one looping pattern, so the mixer has real
// voices to mix while the intro runs.
std::vector<std::uint8_t> fixture_module();

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
