// SPDX-License-Identifier: MIT
// The song as the XM writer sees it: header values, the instruments by voice,
// and every row of the song from the first order to the last. song.cpp
// compiles it from the text notation (see zozom.song for the notation).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int max_channels = 8;
constexpr int pattern_rows = 64;
constexpr int key_off = 97;

struct Cell {
    std::uint8_t note = 0;       // 1..96, key_off, 0 = none
    std::uint8_t instrument = 0; // 1-based, 0 = none
    std::uint8_t volume = 0;     // raw volume column (0x10..0x50 sets), 0 = none
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    bool operator==(const Cell&) const = default;
};

using Row = std::array<Cell, max_channels>;

struct SongInstrument {
    std::string name;
    std::string voice; // what synth_voice renders
    int volume = 64;   // sample default volume
    int panning = 128;
};

struct Song {
    std::string title;
    int speed = 6;
    int bpm = 125;
    int channels = 0;
    std::vector<SongInstrument> instruments;
    std::vector<Row> rows; // a whole number of patterns
};

// Reads and compiles a song file; on an error prints file:line and the reason
// to stderr and returns false.
bool compile_song(const char* path, Song& song);
