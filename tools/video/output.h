// SPDX-License-Identifier: MIT
// The video file: H.264 and AAC in MP4, or FFV1 and FLAC in Matroska, through
// FFmpeg's libraries; written under a temporary name beside the final one and
// renamed when complete, so a failed or interrupted render leaves nothing.
#pragma once

#include "canvas.h"
#include "intro.h"

#include <cstdint>
#include <string>

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;
}

struct OutputSettings {
    std::string path;
    int width = 1920;
    int height = 1080;
    bool lossless = false;     // FFV1 + FLAC at the mixer's rate, else H.264 + AAC 48 kHz
    int mix_rate = ::mix_rate; // the sound as it arrives: signed 16-bit stereo
    double sound_gain = 0;     // dB, applied after resampling; MP4 only
    std::string level_note;    // the sound's level, for the file's comment
};

struct VideoOutput {
    OutputSettings settings;
    std::string temp_path;
    AVFormatContext* format = nullptr;
    AVCodecContext* picture_codec = nullptr;
    AVCodecContext* sound_codec = nullptr;
    AVStream* picture_stream = nullptr;
    AVStream* sound_stream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* to_picture = nullptr;   // canvas to the encoder's pixel format
    SwrContext* resampler = nullptr;    // the mixer's rate and format to the encoder's
    std::uint8_t** resampled = nullptr; // its output, two planes
    AVAudioFifo* sound_queue = nullptr; // whole encoder frames are cut from here
    int sound_frame = 0;                // samples in each encoder frame
    float sound_scale = 1;              // the gain as a factor
    std::int64_t pictures_sent = 0;
    std::int64_t samples_sent = 0;
};

// Each prints one line naming the cause and returns false on failure; after a
// failure only discard_output may follow. The caller frees the output with
// discard_output once, whether it failed or was finished.
bool open_output(VideoOutput& o, const OutputSettings& settings);
bool write_picture(VideoOutput& o, const Canvas& canvas);
bool write_sound(VideoOutput& o, const std::int16_t* samples, int frames);
// Drains the encoders, completes the file and gives it its final name.
bool finish_output(VideoOutput& o);
// Frees everything and removes the temporary file, if it is still there: a
// finished file has its final name and stays.
void discard_output(VideoOutput& o);

// One canvas as a PNG file, under a temporary name and renamed likewise.
bool write_png(const std::string& path, const Canvas& canvas);
