// SPDX-License-Identifier: MIT
// Helpers for the video tool's tests: running the tool, reading its files
// back, and the intro's own frames and mix to compare them with.
#pragma once

#include "intro.h"
#include "support/process.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" {
struct AVFrame;
}

struct ToolRun {
    int status = -1;    // exit status, 128 + signal, or -1 when killed at the limit
    std::string errors; // all of stderr
    std::string output; // all of stdout
};

struct ToolLimits {
    long file_size = 0;    // RLIMIT_FSIZE in bytes; 0 for none
    bool terminal = false; // stderr on a pseudo-terminal
};

// Runs the tool in `folder` with the given arguments and waits for it.
ToolRun run_tool(const std::string& folder, const std::vector<std::string>& args,
                 ToolLimits limits = {});
// The same in two halves, for a test that acts while it runs.
using ToolProcess = Child;
ToolProcess start_tool(const std::string& folder, const std::vector<std::string>& args,
                       ToolLimits limits = {});
ToolRun finish_tool(ToolProcess& p);

struct StreamInfo {
    std::string codec;   // decoder name: "h264", "aac", "ffv1", "flac", "png"
    std::string profile; // "High" and the like, or empty
    int width = 0, height = 0;
    std::string pixel_format;
    double frame_rate = 0;
    int sample_rate = 0, channels = 0;
    std::string sample_format;
};

struct MediaInfo {
    std::string container;
    std::string comment; // the file's comment tag
    std::vector<StreamInfo> streams;
};

// Decodes every frame of every stream in file order; false when the file
// cannot be opened or decoded.
bool decode_file(const std::string& path, MediaInfo& info,
                 const std::function<void(int stream, const AVFrame*)>& each);

// A 5-6-5 pixel as 0x00RRGGBB, each level the nearest of 256.
std::uint32_t expand_565(std::uint16_t v);
// The screen's pixel that a canvas pixel shows, or black outside it.
std::uint32_t expected_pixel(const SDL_Surface* screen, int x, int y, int scale, int left, int top);

// The intro's frame steps on a 5-6-5 screen, with the build's res/ pictures.
struct ReferenceIntro {
    IntroState s;
    SDL_Surface* screen = nullptr;
};
bool start_reference(ReferenceIntro& r);
void stop_reference(ReferenceIntro& r);

// SDL_mixer's mix as the intro starts it, from its first sample: the intro's
// start_music on SDL's disk audio driver, caught by the mixer's post-mix
// hook, `frames` sample frames of interleaved stereo.
bool mixer_reference(int frames, std::vector<std::int16_t>& mix, std::string& why);

// A scratch folder under the tests' build folder, emptied first.
std::string scratch_folder(const std::string& name);
// The names in a folder, sorted; "." and ".." left out.
std::vector<std::string> folder_names(const std::string& folder);
