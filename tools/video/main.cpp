// SPDX-License-Identifier: MIT
// tavolin2-video: renders the intro into a video file, frame for frame, with
// the music as SDL_mixer mixes it. It runs the intro's own frame steps on an
// off-screen 16-bit screen, without the sleep between frames, reading res/
// from the folder it is started in, as the intro does. Before the frames the
// mixer plays the video's sound once on its own, to measure its loudness; an
// MP4's sound is then raised to the level upload sites play at.
//
// Index
//   Options     usage, parse_options
//   Progress    show_progress
//   Start-up    open_music, make_screen
//   Loudness    next_sound, measure_sound, level_note
//   Rendering   write_frames, render_video, render_poster
//   Measuring   report_loudness, main
#include "canvas.h"
#include "draw/pixel.h"
#include "fade.h"
#include "intro.h"
#include "loudness.h"
#include "mixer_device.h"
#include "output.h"
#include "pass.h"
#include "report.h"
#include "sound_check.h"

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int samples_per_frame = mix_rate / frames_per_second; // 882: one frame period
constexpr int most_seconds = 24 * 3600;                         // a day
constexpr int most_frames = most_seconds * frames_per_second;

struct VideoOptions {
    std::string output;
    int frames = pass_frames;
    int width = 1920;
    int height = 1080;
    int scale = 4;
    bool lossless = false;
    int poster_frame = -1; // >= 0: one frame as a PNG instead of a video
    std::string measured;  // a file to measure the sound of instead
};

} // namespace

//-----------------------------------------------------------------------------
// Options
//-----------------------------------------------------------------------------

static void usage()
{
    std::printf(
        "Usage: tavolin2-video [OPTION]...\n"
        "Renders Tavolin 2 into a video file, frame for frame, with its music as SDL_mixer\n"
        "mixes it: %d frames a second, the sound starting with the first frame. Start it in\n"
        "the folder that holds res/, as the intro.\n"
        "\n"
        "  -o, --output=PATH   the file to write (tavolin2.mp4; tavolin2.mkv with --lossless,\n"
        "                      tavolin2.png with --poster); written under a temporary name\n"
        "                      beside it and renamed when complete\n"
        "  -f, --frames=N      length in frames, 1 to %d (default %d: one whole pass of\n"
        "                      the text, until its last character has left the strip)\n"
        "  -t, --seconds=S     length in seconds, rounded up to whole frames\n"
        "  -s, --size=WxH      1920x1080 (default: each pixel a 4x4 block, 1280x960 centred\n"
        "                      on black), 3840x2160 (each pixel 8x8, 2560x1920 centred on\n"
        "                      black: a 4K master for upload sites) or 960x720 (each\n"
        "                      pixel 3x3)\n"
        "      --lossless      FFV1 picture and FLAC sound at the mixer's 22,050 Hz, in\n"
        "                      Matroska; otherwise H.264 (High, 4:2:0, CRF 18) and AAC\n"
        "                      (48 kHz, 192 kb/s) in MP4\n"
        "      --poster=FRAME  write frame FRAME (from 0) alone as a PNG of the scaled\n"
        "                      picture, without the border\n"
        "      --loudness=FILE measure FILE's sound as the render measures its own and\n"
        "                      print its level; status 1 when it is not at the upload\n"
        "                      level (%.0f LUFS within 0.5 LU, true peak at most %.0f dBTP)\n"
        "  -h, --help          show this help and exit\n"
        "\n"
        "The music loops, so a video ends in the middle of the song: its sound fades out\n"
        "over the last 2.5 seconds (the pictures stay exact). An MP4's sound is raised\n"
        "to %.0f LUFS integrated loudness, the level video sites play at, with its true\n"
        "peak at most %.0f dBTP (EBU R128, measured by libebur128): one gain for the\n"
        "whole video, lower where the peak calls for it, so the music's dynamics stay.\n"
        "The file's comment says the gain and the level. --lossless keeps every sample\n"
        "as the mixer made it, to the last one.\n"
        "\n"
        "A progress line shows frames done, speed and time left: rewritten in place on a\n"
        "terminal, otherwise a line of its own at every tenth of the frames.\n"
        "Exit status: 0 written (or at the upload level), 1 a file or the encoder failed\n"
        "(or the level is off), 2 bad options.\n",
        frames_per_second, most_frames, pass_frames, upload_loudness, upload_true_peak,
        upload_loudness, upload_true_peak);
}

static bool usage_error(const char* what, const char* arg)
{
    report("%s%s%s (see --help)", what, arg ? ": " : "", arg ? arg : "");
    return false;
}

// The same with the bound the value broke written after what.
static bool bound_error(const char* what, int bound, const char* arg)
{
    return usage_error((what + std::to_string(bound)).c_str(), arg);
}

// A whole number in [low, high], nothing else in the text.
static bool read_count(const char* text, long low, long high, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    value = int(v);
    return true;
}

static bool read_seconds(const char* text, int& frames)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(v > 0) || v > most_seconds)
        return false;
    // A hair below whole frames, so "4.8" stays 120 frames despite rounding.
    frames = int(v * frames_per_second - 1e-6) + 1;
    return true;
}

static bool read_size(const char* text, VideoOptions& opt)
{
    for (const VideoSize& size : video_sizes)
        if (std::strcmp(text, size.name) == 0) {
            opt.width = size.width, opt.height = size.height, opt.scale = size.scale;
            return true;
        }
    return false;
}

// False with exit status in `status`: 0 after --help, 2 after a usage error.
static bool parse_options(int argc, char* argv[], VideoOptions& opt, int& status)
{
    enum { lossless_option = 256, poster_option, loudness_option };
    static const option long_options[] = {
        {"output", required_argument, nullptr, 'o'},
        {"frames", required_argument, nullptr, 'f'},
        {"seconds", required_argument, nullptr, 't'},
        {"size", required_argument, nullptr, 's'},
        {"lossless", no_argument, nullptr, lossless_option},
        {"poster", required_argument, nullptr, poster_option},
        {"loudness", required_argument, nullptr, loudness_option},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    status = 2;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":o:f:t:s:h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'o':
            if (*optarg == '\0')
                return usage_error("empty output path", nullptr);
            opt.output = optarg;
            break;
        case 'f':
            if (!read_count(optarg, 1, most_frames, opt.frames))
                return bound_error("frames must be a whole number from 1 to ", most_frames, optarg);
            break;
        case 't':
            if (!read_seconds(optarg, opt.frames))
                return bound_error("seconds must be above 0 and at most ", most_seconds, optarg);
            break;
        case 's':
            if (!read_size(optarg, opt))
                return usage_error("size must be 1920x1080, 3840x2160 or 960x720", optarg);
            break;
        case lossless_option:
            opt.lossless = true;
            break;
        case poster_option:
            if (!read_count(optarg, 0, most_frames - 1, opt.poster_frame))
                return bound_error("poster frame must be a whole number from 0 to ",
                                   most_frames - 1, optarg);
            break;
        case loudness_option:
            if (*optarg == '\0')
                return usage_error("empty file to measure", nullptr);
            opt.measured = optarg;
            break;
        case 'h':
            usage();
            status = 0;
            return false;
        case ':':
            return usage_error("option needs a value", argv[optind - 1]);
        default:
            return usage_error("unknown option", argv[optind - 1]);
        }
    }
    if (optind < argc)
        return usage_error("unexpected argument", argv[optind]);
    if (opt.output.empty())
        opt.output = opt.poster_frame >= 0 ? "tavolin2.png"
                   : opt.lossless          ? "tavolin2.mkv"
                                           : "tavolin2.mp4";
    return true;
}

//-----------------------------------------------------------------------------
// Progress
//-----------------------------------------------------------------------------

struct Progress {
    bool terminal = false; // stderr is one: the line is rewritten in place
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last;
};

// Whether frame `done` of `total` is the first to reach the next tenth.
static bool reaches_a_tenth(int done, int total)
{
    return std::int64_t(done) * 10 / total != std::int64_t(done - 1) * 10 / total;
}

// On a terminal at most four updates a second, and always the first and the
// last frame. Elsewhere (a log, a pipe, an IDE) a plain line of its own at
// every tenth of the frames, the last one the same as the terminal's.
static void show_progress(Progress& p, int done, int total)
{
    const auto now = std::chrono::steady_clock::now();
    if (p.terminal ? done > 1 && done < total && now - p.last < std::chrono::milliseconds(250)
                   : !reaches_a_tenth(done, total))
        return;
    p.last = now;
    const double elapsed = std::chrono::duration<double>(now - p.start).count();
    const double speed = elapsed > 0 ? done / double(frames_per_second) / elapsed : 0;
    const int left = speed > 0 ? int((total - done) / double(frames_per_second) / speed + 0.5) : 0;
    char text[96];
    std::snprintf(text, sizeof text, "frame %d of %d, %.1fx real time, %d:%02d left", done, total,
                  speed, left / 60, left % 60);
    if (!p.terminal) {
        report("%s", text);
        return;
    }
    progress_line("%s  ", text);
    if (done == total)
        end_progress_line();
}

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

// Opened and loaded as the intro does it: the mixer with the intro's settings,
// the module checked and looping. Unlike the intro, the tool does not go on
// without it.
static bool open_music(IntroState& s)
{
    if (Mix_OpenAudio(mix_rate, mix_format, mix_channels, mix_buffer_frames) < 0) {
        report("cannot open the mixer: %s", Mix_GetError());
        return false;
    }
    if (!mixer_device_open() || mixer_device_rate() != mix_rate
        || mixer_device_channels() != mix_channels || !mixer_device_is_s16()) {
        report("the mixer did not open the built-in device");
        return false;
    }
    Why why;
    bool refused = false;
    if (!load_music(s, why, refused)) {
        report("cannot load %s: %s", music_path, why.text);
        return false;
    }
    if (Mix_PlayMusic(s.music, -1) < 0) {
        report("cannot play %s: %s", music_path, Mix_GetError());
        return false;
    }
    return true;
}

// The window's surface as the intro gets it: 320 x 240, 5-6-5.
static SDL_Surface* make_screen()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_bits, 0xf800,
                                0x07e0, 0x001f, 0);
}

//-----------------------------------------------------------------------------
// Loudness
//-----------------------------------------------------------------------------

static bool report_interrupted(const VideoOptions& opt)
{
    report("interrupted; %s not written", opt.output.c_str());
    return false;
}

// Frame `done`'s period of sound, as it goes into the file: the mixer's, faded
// at the end of an MP4. The measuring pass and the render both take it here,
// so what is measured is what is written.
static void next_sound(std::int16_t* sound, int done, const VideoOptions& opt)
{
    pull_mix(sound, samples_per_frame);
    if (!opt.lossless)
        fade_sound_end(sound, samples_per_frame, done, opt.frames);
}

// The video's sound from the mixer, faded as it will be, measured whole. The
// mixer's sound is the same on every run, so the gain is too, and with it the
// file's bytes. The music is then loaded afresh on a reopened mixer, so the
// video's sound starts again from its first sample. It takes about a second
// for a whole pass, minutes for the longest video: a terminal sees how far it
// has got, in the line the frames' progress then takes over.
static bool measure_sound(IntroState& s, const VideoOptions& opt, Loudness& level)
{
    LoudnessMeter meter;
    if (!open_meter(meter, mix_channels, mix_rate)) {
        report("cannot set up the loudness meter");
        return false;
    }
    std::array<std::int16_t, samples_per_frame * mix_channels> sound = {};
    const bool terminal = isatty(STDERR_FILENO) == 1;
    auto last = std::chrono::steady_clock::now();
    bool ok = true;
    for (int done = 0; ok && done < opt.frames; ++done) {
        if (stop_pending()) {
            ok = report_interrupted(opt);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (terminal && now - last >= std::chrono::milliseconds(250)) {
            last = now;
            progress_line("measuring the sound, %d %%", int(std::int64_t(done) * 100 / opt.frames));
        }
        next_sound(sound.data(), done, opt);
        ok = add_to_meter(meter, sound.data(), samples_per_frame);
        if (!ok)
            report("the loudness meter failed");
    }
    level = read_meter(meter);
    close_meter(meter);
    free_music(s);
    Mix_CloseAudio();
    return ok && open_music(s);
}

// For the file's comment: what was done to the sound and where it stands.
static std::string level_note(const Loudness& level, double gain, bool lossless)
{
    char text[192];
    if (lossless)
        std::snprintf(text, sizeof text,
                      "sound as the mixer made it, %.1f LUFS integrated, true peak %.1f dBTP "
                      "(EBU R128)",
                      level.integrated, level.true_peak);
    else
        std::snprintf(text, sizeof text,
                      "sound raised %.1f dB to %.1f LUFS integrated, true peak %.1f dBTP before "
                      "AAC, at most %.0f dBTP after (EBU R128)",
                      gain, level.integrated + gain, level.true_peak + gain, upload_true_peak);
    return text;
}

//-----------------------------------------------------------------------------
// Rendering
//-----------------------------------------------------------------------------

// The frames one by one, each picture with a frame period of sound.
static bool write_frames(IntroState& s, Canvas& canvas, VideoOutput& out, const VideoOptions& opt)
{
    std::array<std::int16_t, samples_per_frame * mix_channels> sound = {};
    Progress progress;
    progress.terminal = isatty(STDERR_FILENO) == 1;
    progress.start = progress.last = std::chrono::steady_clock::now();
    for (int done = 0; done < opt.frames;) {
        if (stop_pending())
            return report_interrupted(opt);
        compose_frame(s);
        paint_screen(canvas, screen);
        next_sound(sound.data(), done, opt);
        if (!write_picture(out, canvas) || !write_sound(out, sound.data(), samples_per_frame))
            return false;
        show_progress(progress, ++done, opt.frames);
    }
    return true;
}

static bool render_video(IntroState& s, const VideoOptions& opt)
{
    Loudness level;
    if (!open_music(s) || !measure_sound(s, opt, level))
        return false;
    const double gain = opt.lossless ? 0 : upload_gain(level);
    Canvas canvas;
    make_canvas(canvas, opt.width, opt.height, opt.scale);
    OutputSettings settings;
    settings.path = opt.output;
    settings.width = opt.width;
    settings.height = opt.height;
    settings.lossless = opt.lossless;
    settings.mix_rate = mix_rate;
    settings.sound_gain = gain;
    settings.level_note = level_note(level, gain, opt.lossless);
    VideoOutput out;
    const bool ok =
        open_output(out, settings) && write_frames(s, canvas, out, opt) && finish_output(out);
    discard_output(out);
    return ok;
}

static bool render_poster(IntroState& s, const VideoOptions& opt)
{
    for (int k = 0; k <= opt.poster_frame; ++k) {
        if (stop_pending())
            return report_interrupted(opt);
        compose_frame(s);
    }
    Canvas canvas;
    make_canvas(canvas, window_width * opt.scale, window_height * opt.scale, opt.scale);
    paint_screen(canvas, screen);
    return write_png(opt.output, canvas);
}

//-----------------------------------------------------------------------------
// Measuring
//-----------------------------------------------------------------------------

// The level of a file already made, on stdout; false when it is off the upload level.
static bool report_loudness(const std::string& path)
{
    Loudness level;
    if (!measure_file(path, level))
        return false;
    std::printf("%s: %.1f LUFS integrated, true peak %.1f dBTP, loudness range %.1f LU\n",
                path.c_str(), level.integrated, level.true_peak, level.range);
    if (at_upload_level(level))
        return true;
    report("%s is not at the upload level: %.0f LUFS within 0.5 LU, true peak at most %.0f dBTP",
           path.c_str(), upload_loudness, upload_true_peak);
    return false;
}

int main(int argc, char* argv[])
{
    // Before loading, which a stop cuts short, and before SDL claims the signals.
    install_stop_signals();
    VideoOptions opt;
    int status = 0;
    if (!parse_options(argc, argv, opt, status))
        return status;
    // Every failure gets one line of ours; the libraries' own chatter is off.
    av_log_set_level(AV_LOG_QUIET);
    if (!opt.measured.empty())
        return report_loudness(opt.measured) ? 0 : 1;

    IntroState s;
    reset_effects(s);
    if (!load_pictures(s)) {
        if (stop_pending())
            report_interrupted(opt);
        return 1;
    }
    SDL_Surface* frame = make_screen();
    attach_screen(frame);
    if (!prepare_pictures(s)) {
        SDL_FreeSurface(frame);
        return 1;
    }

    const bool ok = opt.poster_frame >= 0 ? render_poster(s, opt) : render_video(s, opt);
    SDL_FreeSurface(frame);
    shut_down(s);
    return ok ? 0 : 1;
}
