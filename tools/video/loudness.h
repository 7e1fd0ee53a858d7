// SPDX-License-Identifier: MIT
// The sound's level for upload sites: integrated loudness, true peak and
// loudness range as ITU-R BS.1770 and EBU R128 define them, measured by
// libebur128, and the one gain that brings the mixer's sound to the level
// video and music sites play at.
#pragma once

#include <ebur128.h>

#include <cstdint>

// Sites play at -14 LUFS and turn louder uploads down, never quieter ones up.
constexpr double upload_loudness = -14.0; // LUFS
// At most this true peak in the file a viewer gets, after the AAC encoder.
constexpr double upload_true_peak = -1.0; // dBTP
// Room for what the AAC encoder may add to the true peak of what it is given:
// a few tenths of a dB on sharp attacks at 192 kb/s. On the whole pass of this
// music the file's true peak came out 0.1 dB below what went in, so the room
// costs about 0.2 LU of loudness; the release measures its files to be sure.
constexpr double encoder_peak_room = 0.3; // dB

struct Loudness {
    double integrated = 0; // LUFS; -HUGE_VAL for silence
    double true_peak = 0;  // dBTP, the louder channel
    double range = 0;      // LU
};

// Histogram mode: memory stays the same however long the sound.
struct LoudnessMeter {
    ebur128_state* state = nullptr;
    int channels = 0;
};

bool open_meter(LoudnessMeter& m, int channels, int rate);
// `frames` sample frames, channels interleaved.
bool add_to_meter(LoudnessMeter& m, const std::int16_t* samples, int frames);
bool add_to_meter(LoudnessMeter& m, const float* samples, int frames);
Loudness read_meter(const LoudnessMeter& m);
void close_meter(LoudnessMeter& m);

// The gain in dB that takes sound measured as `m` to upload_loudness, or less
// where its true peak would rise above upload_true_peak less the encoder's
// room. Silence takes none.
double upload_gain(const Loudness& m);
