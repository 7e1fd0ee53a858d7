// SPDX-License-Identifier: MIT
// tavolin2-video end to end: its lossless file holds the intro's frames and
// SDL_mixer's mix exactly, its MP4 is what players expect, and bad input ends
// it with one line, the right status and no file.
//
// Index
//   Lossless              the intro's frames and the mixer's samples, exactly
//   MP4                   what players expect of the file
//   Length and progress   the default length, the progress line, the help
//   Bad input             one line, the right status and no file
//   Interruption          a stopped render leaves no file
#include "media.h"
#include "pass.h"
#include "support/process.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Geometry {
    const char* size;
    int width, height, scale, left, top;
};

constexpr Geometry full_hd = {"1920x1080", 1920, 1080, 4, 320, 60};
constexpr Geometry hd_720 = {"960x720", 960, 720, 3, 0, 0};
constexpr Geometry uhd = {"3840x2160", 3840, 2160, 8, 640, 120};

// A progress line as the tool prints it off a terminal, done and total caught.
const std::regex
    progress_line(R"(tavolin2-video: frame (\d+) of (\d+), \d+\.\dx real time, \d+:\d\d left)");

// stderr without its progress lines: what the tool had to say besides.
std::string without_progress(const std::string& errors)
{
    std::string rest;
    std::istringstream lines(errors);
    for (std::string text; std::getline(lines, text);)
        if (!std::regex_match(text, progress_line))
            rest += text + "\n";
    return rest;
}

// The first canvas pixel that differs from the intro's frame, as text, or "".
std::string first_difference(const AVFrame* f, const SDL_Surface* screen, const Geometry& g,
                             bool rgb24)
{
    for (int y = 0; y < g.height; ++y) {
        const std::uint8_t* row = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        for (int x = 0; x < g.width; ++x) {
            std::uint32_t got = 0;
            if (rgb24)
                got = std::uint32_t(row[3 * x]) << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
            else
                got = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
            const std::uint32_t want = expected_pixel(screen, x, y, g.scale, g.left, g.top);
            if (got != want) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is %06x, not %06x", x, y, got,
                              want);
                return text;
            }
        }
    }
    return "";
}

// The first scale x scale block of the picture, counted from the screen's
// corner, that is not one colour, as text, or "": a block that bleeds into
// its neighbour shows even where the frame steps agree.
std::string first_mixed_block(const AVFrame* f, const Geometry& g)
{
    const auto pixel = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(f->data[0]
                                                      + std::ptrdiff_t(y) * f->linesize[0])[x]
             & 0xffffff;
    };
    for (int by = 0; by < window_height; ++by)
        for (int bx = 0; bx < window_width; ++bx) {
            const int x0 = g.left + bx * g.scale, y0 = g.top + by * g.scale;
            const std::uint32_t colour = pixel(x0, y0);
            for (int y = y0; y < y0 + g.scale; ++y)
                for (int x = x0; x < x0 + g.scale; ++x)
                    if (pixel(x, y) != colour)
                        return "block (" + std::to_string(bx) + ", " + std::to_string(by)
                             + ") holds two colours";
        }
    return "";
}

// PSNR of a decoded 4:2:0 frame against the intro's frame, over R, G and B.
double psnr(const AVFrame* f, const SDL_Surface* screen, const Geometry& g)
{
    SwsContext* to_rgb =
        sws_getContext(g.width, g.height, AVPixelFormat(f->format), g.width, g.height,
                       AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(to_rgb, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
    std::vector<std::uint8_t> rgb(std::size_t(g.width) * g.height * 3);
    std::uint8_t* planes[4] = {rgb.data()};
    const int pitches[4] = {g.width * 3};
    sws_scale(to_rgb, f->data, f->linesize, 0, g.height, planes, pitches);
    sws_freeContext(to_rgb);
    double error = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const std::uint32_t want = expected_pixel(screen, x, y, g.scale, g.left, g.top);
            const std::uint8_t* got = &rgb[(std::size_t(y) * g.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const double d = double(got[c]) - double((want >> (16 - 8 * c)) & 0xff);
                error += d * d;
            }
        }
    const double mse = error / (double(g.width) * g.height * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string build_dir()
{
    return TAVOLIN_BUILD_DIR;
}

} // namespace

//-----------------------------------------------------------------------------
// Lossless: the intro's frames and the mixer's samples, exactly
//-----------------------------------------------------------------------------

// Decodes a lossless render and checks every frame against the frame steps
// run here; returns the decoded sound.
static void check_lossless_frames(const Geometry& g, int frames, std::vector<std::int16_t>& sound)
{
    const std::string folder = scratch_folder(std::string("lossless-") + g.size);
    const std::string file = folder + "/intro.mkv";
    const ToolRun run = run_tool(build_dir(), {"--lossless", "--size", g.size, "--frames",
                                               std::to_string(frames), "--output", file});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(without_progress(run.errors), "");

    ReferenceIntro intro;
    ASSERT_TRUE(start_reference(intro));
    MediaInfo info;
    int pictures = 0;
    std::string difference;
    const bool decoded = decode_file(file, info, [&](int stream, const AVFrame* f) {
        if (stream == 1) {
            const auto* s = reinterpret_cast<const std::int16_t*>(f->data[0]);
            sound.insert(sound.end(), s, s + 2 * f->nb_samples);
            return;
        }
        compose_frame(intro.s);
        if (difference.empty()) {
            difference = first_difference(f, intro.screen, g, false);
            if (difference.empty())
                difference = first_mixed_block(f, g);
            if (!difference.empty())
                difference = "frame " + std::to_string(pictures) + ": " + difference;
        }
        ++pictures;
    });
    stop_reference(intro);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[0].codec, "ffv1");
    EXPECT_EQ(info.streams[0].width, g.width);
    EXPECT_EQ(info.streams[0].height, g.height);
    EXPECT_EQ(info.streams[1].codec, "flac");
    EXPECT_EQ(info.streams[1].sample_rate, 22050);
    EXPECT_EQ(info.streams[1].channels, 2);
    EXPECT_EQ(info.streams[1].sample_format, "s16");
    EXPECT_EQ(pictures, frames);
    EXPECT_EQ(difference, "");
}

// 120 frames reach the first stamps' journey across the strip; the sound is
// compared with SDL_mixer on a real SDL audio driver, started by the intro's
// own start_music, from the first buffer the music plays in.
TEST(LosslessVideo, HoldsTheIntrosFramesAndTheMixersSamples)
{
    constexpr int frames = 120;
    std::vector<std::int16_t> sound;
    check_lossless_frames(full_hd, frames, sound);

    std::vector<std::int16_t> mix;
    std::string why;
    ASSERT_TRUE(mixer_reference(frames * 882, mix, why)) << why;
    ASSERT_EQ(sound.size(), std::size_t(frames) * 882 * 2);
    std::size_t first_difference_at = sound.size();
    for (std::size_t i = 0; i < sound.size(); ++i)
        if (sound[i] != mix[i]) {
            first_difference_at = i;
            break;
        }
    EXPECT_EQ(first_difference_at, sound.size()) << "sample frame " << first_difference_at / 2;
    // Not silence that would match anything: the music is playing.
    EXPECT_GT(*std::max_element(mix.begin(), mix.end()), 1000);
}

TEST(LosslessVideo, ThreeTimesFillsThe720Frame)
{
    std::vector<std::int16_t> sound;
    check_lossless_frames(hd_720, 100, sound);
}

// The 4K master: 8 x 8 blocks, 2560 x 1920 on black. 30 frames reach the
// first slide's fade-in over the background.
TEST(LosslessVideo, EightTimesCentredInThe4KFrame)
{
    std::vector<std::int16_t> sound;
    check_lossless_frames(uhd, 30, sound);
}

// The poster: one frame, 4 x, without the border.
TEST(LosslessVideo, PosterIsTheFrameItNames)
{
    constexpr int frame = 528; // slide 0 at full strength
    const std::string folder = scratch_folder("poster");
    const ToolRun run = run_tool(
        build_dir(), {"--poster", std::to_string(frame), "--output", folder + "/poster.png"});
    ASSERT_EQ(run.status, 0) << run.errors;

    ReferenceIntro intro;
    ASSERT_TRUE(start_reference(intro));
    for (int k = 0; k <= frame; ++k)
        compose_frame(intro.s);
    EXPECT_EQ(intro.s.slideshow.fade_alpha, 254) << "the frame drawn was at full strength, 255";
    MediaInfo info;
    std::string difference = "no picture";
    const Geometry g = {"", 1280, 960, 4, 0, 0};
    ASSERT_TRUE(decode_file(folder + "/poster.png", info, [&](int, const AVFrame* f) {
        difference = first_difference(f, intro.screen, g, true);
    }));
    stop_reference(intro);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].width, 1280);
    EXPECT_EQ(info.streams[0].height, 960);
    EXPECT_EQ(info.streams[0].pixel_format, "rgb24");
    EXPECT_EQ(difference, "");
}

//-----------------------------------------------------------------------------
// MP4
//-----------------------------------------------------------------------------

// An MP4 of the given size: H.264 High and AAC 48 kHz in step, each picture
// within H.264's tolerance of the intro's frame.
static void check_mp4(const Geometry& g, int frames)
{
    const std::string folder = scratch_folder(std::string("mp4-") + g.size);
    const std::string file = folder + "/intro.mp4";
    std::vector<std::string> args = {"--frames", std::to_string(frames), "-o", file};
    if (std::string(g.size) != full_hd.size)
        args.insert(args.end(), {"--size", g.size});
    const ToolRun run = run_tool(build_dir(), args);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(without_progress(run.errors), "") << "nothing but plain progress lines";
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"intro.mp4"});

    ReferenceIntro intro;
    ASSERT_TRUE(start_reference(intro));
    MediaInfo info;
    int pictures = 0;
    long samples = 0;
    double worst_psnr = 99;
    ASSERT_TRUE(decode_file(file, info, [&](int stream, const AVFrame* f) {
        if (stream == 1) {
            samples += f->nb_samples;
            return;
        }
        compose_frame(intro.s);
        worst_psnr = std::min(worst_psnr, psnr(f, intro.screen, g));
        ++pictures;
    }));
    stop_reference(intro);

    ASSERT_EQ(info.streams.size(), 2u);
    const StreamInfo& v = info.streams[0];
    const StreamInfo& a = info.streams[1];
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.profile, "High");
    EXPECT_EQ(v.pixel_format, "yuv420p");
    EXPECT_EQ(v.width, g.width);
    EXPECT_EQ(v.height, g.height);
    EXPECT_DOUBLE_EQ(v.frame_rate, 25.0);
    EXPECT_EQ(a.codec, "aac");
    EXPECT_EQ(a.sample_rate, 48000);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(pictures, frames);
    EXPECT_NEAR(samples / 48000.0, frames / 25.0, 0.04) << "streams a frame apart or more";
    EXPECT_GE(worst_psnr, 38.0);
}

TEST(Mp4Video, IsH264HighAndAac48kInStepWithTheFrames)
{
    check_mp4(full_hd, 100); // the text enters at frame 90
}

// The 4K master within the same tolerance; 30 frames, as its encoder is slow.
TEST(Mp4Video, FourKHoldsTheSameFramesInEightTimesBlocks)
{
    check_mp4(uhd, 30);
}

//-----------------------------------------------------------------------------
// Length and progress
//-----------------------------------------------------------------------------

// The default length is the pass: the strip is last lit in its final second.
TEST(VideoLength, DefaultEndsJustAfterTheTailHasLeft)
{
    ReferenceIntro intro;
    ASSERT_TRUE(start_reference(intro));
    int last_lit = -1;
    for (int k = 0; k < pass_frames; ++k) {
        compose_frame(intro.s);
        for (int sl = 0; sl <= last_shown_slice; ++sl)
            for (int c = 0; c < grid_cells; ++c)
                if (intro.s.scroller.scroll_grid[sl][c] != 0)
                    last_lit = k;
    }
    stop_reference(intro);
    EXPECT_EQ(last_lit, first_empty_frame - 1);
    EXPECT_GT(pass_frames, last_lit);
    EXPECT_LE(pass_frames - 25, last_lit);
    EXPECT_GE(pass_frames, 6120);
}

TEST(VideoProgress, ShownOnATerminal)
{
    const std::string folder = scratch_folder("progress");
    const ToolRun run =
        run_tool(build_dir(), {"--frames", "30", "-o", folder + "/p.mp4"}, {0, true});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("frame 30 of 30"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("x real time"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("left"), std::string::npos) << run.errors;
}

// Off a terminal (a log, a pipe) a plain line at the first frame of each tenth,
// nothing rewritten in place, and the last line the terminal's last one.
TEST(VideoProgress, PlainLineEveryTenthOffATerminal)
{
    const struct {
        int frames;
        std::vector<int> shown;
    } cases[] = {
        {23, {3, 5, 7, 10, 12, 14, 17, 19, 21, 23}},
        {7, {1, 2, 3, 4, 5, 6, 7}}, // fewer frames than tenths: every one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string folder = scratch_folder("progress-log");
        const ToolRun run =
            run_tool(build_dir(), {"--frames", std::to_string(c.frames), "-o", folder + "/p.mp4"});
        ASSERT_EQ(run.status, 0) << run.errors;
        std::vector<int> shown;
        std::istringstream lines(run.errors);
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, progress_line)) << text;
            EXPECT_EQ(std::stoi(m[2]), c.frames) << text;
            shown.push_back(std::stoi(m[1]));
        }
        EXPECT_EQ(shown, c.shown) << run.errors;
        EXPECT_TRUE(run.errors.ends_with(" 0:00 left\n")) << run.errors;
    }
}

// A failure mid-render ends the progress line before its message.
TEST(VideoProgress, MessageStartsALineOfItsOwn)
{
    const std::string folder = scratch_folder("progress-full");
    const ToolRun run =
        run_tool(build_dir(), {"--frames", "400", "-o", folder + "/p.mp4"}, {300'000, true});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("frame "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("\ntavolin2-video: cannot write"), std::string::npos) << run.errors;
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{});
}

TEST(VideoHelp, NamesEveryOption)
{
    const ToolRun run = run_tool(build_dir(), {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* o :
         {"--output", "--frames", "--seconds", "--size", "1920x1080", "3840x2160", "960x720",
          "--lossless", "--poster", "--loudness", "--help", "-14 LUFS", "-1 dBTP"})
        EXPECT_NE(run.output.find(o), std::string::npos) << o;
}

//-----------------------------------------------------------------------------
// Bad input
//-----------------------------------------------------------------------------

namespace {

enum class ResChange { intact, pictures_missing, slide_broken, music_missing, music_broken };

struct BadInput {
    const char* name;
    ResChange res;
    std::vector<std::string> args;
    long file_size_limit;
    int status;
    std::vector<const char*> lines; // one expected line each, by a part of it
};

const BadInput bad_inputs[] = {
    {"PicturesMissing",
     ResChange::pictures_missing,
     {},
     0,
     1,
     {"cannot load res/back.dat", "cannot load res/sl3.dat"}},
    {"SlideBroken", ResChange::slide_broken, {}, 0, 1, {"cannot load res/sl5.dat"}},
    {"MusicMissing", ResChange::music_missing, {}, 0, 1, {"cannot load res/zozom.xm"}},
    {"MusicBroken", ResChange::music_broken, {}, 0, 1, {"cannot load res/zozom.xm"}},
    {"FolderMissing",
     ResChange::intact,
     {"-o", "nowhere/v.mp4"},
     0,
     1,
     {"cannot write nowhere/v.mp4: No such file or directory"}},
    {"OutputIsAFolder",
     ResChange::intact,
     {"-o", "out"},
     0,
     1,
     {"cannot write out: Is a directory"}},
    {"FolderIsAFile",
     ResChange::intact,
     {"-o", "res/back.dat/v.mp4"},
     0,
     1,
     {"cannot write res/back.dat/v.mp4: Not a directory"}},
    {"DiskFull",
     ResChange::intact,
     {"--frames", "400"},
     300'000,
     1,
     {"cannot write out/v.mp4: File too large"}},
    {"DiskFullLossless",
     ResChange::intact,
     {"--lossless", "--frames", "50"},
     300'000,
     1,
     {"cannot write out/v.mp4: File too large"}},
    {"FramesZero", ResChange::intact, {"--frames", "0"}, 0, 2, {"frames must be"}},
    {"FramesNegative", ResChange::intact, {"-f", "-3"}, 0, 2, {"frames must be"}},
    {"FramesNotANumber", ResChange::intact, {"--frames", "12x"}, 0, 2, {"frames must be"}},
    {"FramesTooMany", ResChange::intact, {"--frames", "2160001"}, 0, 2, {"frames must be"}},
    {"SecondsZero", ResChange::intact, {"--seconds", "0"}, 0, 2, {"seconds must be"}},
    {"SecondsNotANumber", ResChange::intact, {"-t", "abc"}, 0, 2, {"seconds must be"}},
    {"SizeUnknown", ResChange::intact, {"--size", "800x600"}, 0, 2, {"size must be"}},
    {"PosterNegative", ResChange::intact, {"--poster", "-1"}, 0, 2, {"poster frame must be"}},
    {"OptionUnknown", ResChange::intact, {"--bogus"}, 0, 2, {"unknown option: --bogus"}},
    {"OptionWithoutValue", ResChange::intact, {"--frames"}, 0, 2, {"option needs a value"}},
    {"ArgumentStray", ResChange::intact, {"extra"}, 0, 2, {"unexpected argument: extra"}},
    {"OutputEmpty", ResChange::intact, {"--output="}, 0, 2, {"empty output path"}},
    {"LoudnessOfNothing",
     ResChange::intact,
     {"--loudness", "out/none.mp4"},
     0,
     1,
     {"cannot read out/none.mp4: No such file or directory"}},
    {"LoudnessOfAPicture",
     ResChange::intact,
     {"--loudness", "res/back.dat"},
     0,
     1,
     {"cannot measure res/back.dat: no sound stream"}},
    {"LoudnessEmpty", ResChange::intact, {"--loudness="}, 0, 2, {"empty file to measure"}},
};

// A folder with res/ linked file by file from the build's, changed as asked,
// and an empty out/.
std::string prepare_folder(const BadInput& c)
{
    const std::string folder = scratch_folder(std::string("bad-") + c.name);
    mkdir((folder + "/res").c_str(), 0755);
    mkdir((folder + "/out").c_str(), 0755);
    for (const std::string& name : folder_names(build_dir() + "/res"))
        symlink((build_dir() + "/res/" + name).c_str(), (folder + "/res/" + name).c_str());
    const auto drop = [&](const char* name) { unlink((folder + "/res/" + name).c_str()); };
    const auto garble = [&](const char* name) {
        drop(name);
        std::ofstream(folder + "/res/" + name) << "not what it should be\n";
    };
    switch (c.res) {
    case ResChange::intact:
        break;
    case ResChange::pictures_missing:
        drop("back.dat");
        drop("sl3.dat");
        break;
    case ResChange::slide_broken:
        garble("sl5.dat");
        break;
    case ResChange::music_missing:
        drop("zozom.xm");
        break;
    case ResChange::music_broken:
        garble("zozom.xm");
        break;
    }
    return folder;
}

void PrintTo(const BadInput& c, std::ostream* out)
{
    *out << c.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

} // namespace

TEST_P(BadInputTest, OneLineEachStatusAndNoFile)
{
    const BadInput& c = GetParam();
    const std::string folder = prepare_folder(c);
    std::vector<std::string> args = {"-o", "out/v.mp4", "--frames", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_tool(folder, args, {c.file_size_limit, false});

    const std::string said = without_progress(run.errors);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), long(c.lines.size())) << run.errors;
    for (const char* line : c.lines)
        EXPECT_NE(said.find(line), std::string::npos) << line << " in\n" << run.errors;
    EXPECT_EQ(folder_names(folder + "/out"), std::vector<std::string>{});
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"out", "res"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(bad_inputs),
                         [](const auto& info) { return std::string(info.param.name); });

//-----------------------------------------------------------------------------
// Interruption
//-----------------------------------------------------------------------------

// Interrupted mid-render: the temporary file goes too.
TEST(VideoInterrupted, LeavesNoFile)
{
    const std::string folder = scratch_folder("interrupted");
    ToolProcess tool = start_tool(build_dir(), {"-o", folder + "/v.mp4"});
    ASSERT_GT(tool.pid, 0);
    // Under way once its temporary file exists; a whole pass takes far longer.
    // The bound only keeps a tool that never gets there from hanging the test.
    for (int i = 0; i < 12'000 && folder_names(folder).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool under_way = folder_names(folder).size() == 1;
    kill(tool.pid, SIGINT);
    const ToolRun run = finish_tool(tool);
    ASSERT_TRUE(under_way) << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("interrupted"), std::string::npos) << run.errors;
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{});
}

// A poster of the last frame a day holds takes minutes to reach; a SIGINT
// taken at any point of the loading or the frame steps ends it, writing nothing.
TEST(VideoInterrupted, PosterWritesNothing)
{
    const std::string folder = scratch_folder("interrupted-poster");
    const std::string file = folder + "/p.png";
    ToolProcess tool = start_tool(build_dir(), {"--poster", "2159999", "-o", file});
    ASSERT_GT(tool.pid, 0);
    // The bound only keeps a tool that never installs its handlers from hanging the test.
    for (int i = 0; i < 12'000 && !handles_stop_signals(tool.pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool catching = handles_stop_signals(tool.pid);
    kill(tool.pid, SIGINT);
    const ToolRun run = finish_tool(tool);
    ASSERT_TRUE(catching) << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.errors, "tavolin2-video: interrupted; " + file + " not written\n");
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{});
}
