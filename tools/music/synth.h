// SPDX-License-Identifier: MIT
// The soundtrack's instrument voices: sample data synthesized from nothing but
// maths and one fixed-seed noise generator, ready for the XM writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SynthSample {
    std::string name;
    std::vector<std::int16_t> frames;
    std::uint32_t loop_start = 0;  // in frames
    std::uint32_t loop_length = 0; // in frames; 0 = not looped
    int relative_note = 0;
};

// Points are (tick, level 0..64), count of them in use (0 = envelope off);
// sustain is a point index or -1.
struct VolumeEnvelope {
    int count = 0;
    std::array<std::array<int, 2>, 12> points = {};
    int sustain = -1;
    int fadeout = 0;
};

struct SynthInstrument {
    std::vector<SynthSample> samples;
    std::array<std::uint8_t, 96> keymap = {}; // XM note 1..96 -> sample index
    VolumeEnvelope envelope;
};

// The song's tempo, which a voice timed in bars (the riser) follows: ticks a
// row and beats a minute, as the song sets them.
struct SongTempo {
    int speed = 0;
    int bpm = 0;
};

// Renders the named voice at the song's tempo; false when there is no voice of
// that name.
bool synth_voice(const std::string& voice, const SongTempo& tempo, SynthInstrument& out);

// The names synth_voice knows, for the song compiler's error messages.
const char* synth_voice_names();
