// SPDX-License-Identifier: MIT
// The real program meets hostile and odd input, on classic SDL 1.2 and on
// sdl12-compat: pictures and modules made by support/hostile_media.h, special
// files in res/, odd standard descriptors, signals and no display. Each row
// says what must happen; the sanitizer build runs the same rows on the
// sanitized program. Last, every BMP variant the intro accepts must draw the
// frames the plain 24-bit picture draws, on both SDLs.
//
// Index
//   Hostile files in res/     each picture and module row, special files
//   Odd surroundings          standard descriptors, signals, no display
//   Every accepted variant    the plain picture's frames, on both SDLs
#include "support/hostile_media.h"
#include "support/media.h"
#include "support/real_program.h"
#include "support/xwindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Adds what puts the program on sdl to env; false where this machine lacks
// that SDL 1.2 (classic SDL on Debian 13, say).
bool add_sdl(std::vector<std::string>& env, Sdl sdl)
{
    const SdlLibrary lib = find_sdl(sdl);
    env.insert(env.end(), lib.env.begin(), lib.env.end());
    return lib.here;
}

// The SDL 1.2 libraries this machine has, classic first.
std::vector<Sdl> sdls_here()
{
    std::vector<Sdl> here;
    for (const Sdl sdl : {Sdl::classic, Sdl::compat})
        if (find_sdl(sdl).here)
            here.push_back(sdl);
    return here;
}

std::vector<std::string> tavolin_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(text))
        if (line.rfind("tavolin2:", 0) == 0)
            lines.push_back(line);
    return lines;
}

//-----------------------------------------------------------------------------
// Hostile files in res/
//-----------------------------------------------------------------------------

enum class Outcome {
    refused, // status 1 before any window, one line naming the file and the reason
    silent,  // runs without music after one warning naming the file; SIGTERM ends it
    plays,   // mended where need be, plays without a line; SIGTERM ends it
};

struct HostileFile {
    const char* name;
    const char* file; // under res/
    void (*make)(const std::string& path);
    Outcome outcome;
    const char* reason; // a part of the line
};

void write_bmp(const std::string& path, const BmpSpec& layout)
{
    write_bytes(path, hostile_bmp(layout));
}

void make_fifo(const std::string& path)
{
    fs::remove(path);
    mkfifo(path.c_str(), 0644);
}

const HostileFile hostile_files[] = {
    {"slide_height_minus_2_to_31", "res/sl7.dat",
     [](const std::string& p) { write_bmp(p, {.width = 128, .stored_height = INT_MIN}); },
     Outcome::refused, "larger than the 320 x 240 window"},
    {"slide_60000_square_in_1_kb", "res/sl7.dat",
     [](const std::string& p) { write_bmp(p, {.width = 60000, .height = 60000, .bits = 8}); },
     Outcome::refused, "60000 x 60000"},
    {"background_64_square", "res/back.dat",
     [](const std::string& p) { write_bmp(p, {.width = 64, .height = 64}); }, Outcome::refused,
     "must be 320 x 240"},
    {"slide_zero_wide", "res/sl7.dat",
     [](const std::string& p) { write_bmp(p, {.stored_width = 0}); }, Outcome::refused,
     "declares 0 x 16"},
    {"slide_fifo", "res/sl7.dat", make_fifo, Outcome::refused, "not a regular file"},
    {"slide_missing", "res/sl7.dat", [](const std::string& p) { fs::remove(p); }, Outcome::refused,
     "No such file or directory"},
    // Masks sdl12-compat refuses and classic SDL shows: refused on both.
    {"slide_masks_444", "res/sl7.dat",
     [](const std::string& p) {
         write_bmp(p, {.bits = 16, .red_mask = 0xf00, .green_mask = 0x0f0, .blue_mask = 0x00f});
     },
     Outcome::refused, "16-bit colour masks f00, f0, f: only 5-6-5, 5-5-5 and 8-8-8"},
    {"slide_masks_10_10_10", "res/sl7.dat",
     [](const std::string& p) {
         write_bmp(p,
                   {.bits = 32, .red_mask = 0x3ff00000, .green_mask = 0xffc00, .blue_mask = 0x3ff});
     },
     Outcome::refused, "32-bit colour masks 3ff00000"},
    // Classic SDL showed it, sdl12-compat read its alpha mask from the pixels
    // and refused it: refused on both.
    {"background_565_header_255", "res/back.dat",
     [](const std::string& p) {
         write_bmp(p, {.width = window_width,
                       .height = window_height,
                       .bits = 16,
                       .stored_info_size = 255,
                       .red_mask = 0xf800,
                       .green_mask = 0x07e0,
                       .blue_mask = 0x001f});
     },
     Outcome::refused, "a BMP header of 255 bytes, running into its pixels at byte 66"},
    {"slide_run_length_top_down", "res/sl7.dat",
     [](const std::string& p) { write_bmp(p, {.height = -16, .bits = 8, .rle = true}); },
     Outcome::refused, "run-length pixels stored top-down"},
    {"module_fifo", "res/zozom.xm", make_fifo, Outcome::silent, "not a regular file"},
    {"module_mp3_sync", "res/zozom.xm",
     [](const std::string& p) { write_bytes(p, hostile_xm(XmFault::mp3_sync)); }, Outcome::silent,
     "not an XM module"},
    {"module_odd_16_bit_sample", "res/zozom.xm",
     [](const std::string& p) { write_bytes(p, hostile_xm(XmFault::odd_16bit)); }, Outcome::silent,
     "odd number of bytes"},
    {"module_full_instrument_past_its_samples", "res/zozom.xm",
     [](const std::string& p) { write_bytes(p, hostile_xm(XmFault::table_past_full_instrument)); },
     Outcome::silent, "no room for a silent one"},
    // Another of the player's loaders would take them before its XM loader.
    {"module_mod_tag_in_pattern", "res/zozom.xm",
     [](const std::string& p) { write_bytes(p, hostile_xm(XmFault::mod_tag_in_pattern)); },
     Outcome::silent, "an XM the module player would read as a MOD module"},
    {"module_stm_signature_in_song_name", "res/zozom.xm",
     [](const std::string& p) { write_bytes(p, hostile_xm(XmFault::stm_signature_in_song_name)); },
     Outcome::silent, "an XM the module player would read as an STM module"},
};

// Modules the player mishandled and the intro now plays, mended; the first
// two crashed sdl12-compat within two seconds. The player under the
// sanitizers plays them too (module_sanitizer_test.cpp).
const XmFault played_modules[] = {
    XmFault::empty_instrument,
    XmFault::table_past_samples,
    XmFault::empty_instrument_unplayed,
    XmFault::instrument_past_count,
    XmFault::note_past_table,
    XmFault::jump_past_end,
    XmFault::ping_pong_one_byte,
    XmFault::ping_pong_one_frame,
    XmFault::ping_pong_odd_bytes,
    XmFault::ping_pong_four_frames,
    XmFault::envelope_loop_past_points,
    XmFault::envelope_sustain_past_points,
    XmFault::envelope_points_past_12,
    XmFault::envelope_values_high,
    XmFault::envelope_values_negative,
    XmFault::envelope_ticks_backwards,
    XmFault::envelope_position_no_points,
    XmFault::envelope_position_past_table,
    XmFault::envelope_position_no_samples,
    XmFault::relative_note_high,
    XmFault::porta_up_past_top,
    XmFault::porta_down_past_bottom,
    XmFault::name_high_bytes,
    XmFault::mod_near_tag_in_pattern,
    XmFault::stm_signature_untyped,
    XmFault::porta_after_break,
    XmFault::porta_after_jump,
    XmFault::porta_in_pattern_loop,
    XmFault::porta_after_restart,
    XmFault::porta_under_vibrato,
    XmFault::finetune_high_amiga,
    XmFault::porta_after_tone_porta,
};

// Readable names in failure reports instead of the record's bytes.
void PrintTo(const HostileFile& row, std::ostream* out)
{
    *out << row.name;
}

class HostileInput : public ::testing::TestWithParam<std::tuple<HostileFile, Sdl>> {};

void expect_refused(Child& child, const HostileFile& row)
{
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "still running " << hang_limit.count() << " s after start";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
    const std::vector<std::string> lines = tavolin_lines(child.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
    EXPECT_NE(lines[0].find(row.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
}

void expect_silent(Child& child, const HostileFile& row)
{
    const bool warned = wait_until(
        [&] {
            drain_stderr(child);
            return handles_stop_signals(child.pid) && !tavolin_lines(child.stderr_text).empty();
        },
        hang_limit);
    const std::optional<int> early = wait_exit(child, 500ms);
    ASSERT_FALSE(early) << "ended by itself: " << describe_status(*early) << "\n"
                        << child.stderr_text;
    ASSERT_TRUE(warned) << "no warning: " << child.stderr_text;
    kill(child.pid, SIGTERM);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    const std::vector<std::string> lines = tavolin_lines(child.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
    EXPECT_NE(lines[0].find(row.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
}

// Mixing as fast as it can, the player runs through such a song many times a
// second: a crash comes long before the stop.
void expect_playing(Child& child)
{
    ASSERT_TRUE(wait_until([&] { return handles_stop_signals(child.pid); }, hang_limit))
        << "no stop handlers";
    const std::optional<int> early = wait_exit(child, 1000ms);
    ASSERT_FALSE(early) << "ended by itself: " << describe_status(*early) << "\n"
                        << child.stderr_text;
    kill(child.pid, SIGTERM);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_TRUE(tavolin_lines(child.stderr_text).empty()) << child.stderr_text;
}

TEST_P(HostileInput, EndsAsTheRowSays)
{
    const auto& [row, sdl] = GetParam();
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    row.make(dir.path + "/" + row.file);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    if (!add_sdl(env, sdl))
        GTEST_SKIP() << find_sdl(sdl).why_not;
    Child child = spawn({intro_binary()}, dir.path, env);
    if (row.outcome == Outcome::refused)
        expect_refused(child, row);
    else
        expect_silent(child, row);
    kill_child(child);
}

// The disk driver mixing as fast as it can into a file in `dir`, which goes
// with it (SDL2's driver, under sdl12-compat, takes no /dev/null; the run
// writes some 10 MB a second).
std::vector<std::string> full_speed_audio(const std::string& dir)
{
    return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
            "SDL_DISKAUDIOFILE=" + dir + "/mix.raw", "SDL_DISKAUDIODELAY=0"};
}

class MendedModule : public ::testing::TestWithParam<std::tuple<XmFault, Sdl>> {};

TEST_P(MendedModule, PlaysWithoutALine)
{
    const auto& [fault, sdl] = GetParam();
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    write_bytes(dir.path + "/res/zozom.xm", hostile_xm(fault));
    std::vector<std::string> env = full_speed_audio(dir.path);
    if (!add_sdl(env, sdl))
        GTEST_SKIP() << find_sdl(sdl).why_not;
    Child child = spawn({intro_binary()}, dir.path, env);
    expect_playing(child);
    kill_child(child);
}

INSTANTIATE_TEST_SUITE_P(Table, MendedModule,
                         ::testing::Combine(::testing::ValuesIn(played_modules),
                                            ::testing::Values(Sdl::classic, Sdl::compat)),
                         [](const auto& info) {
                             return xm_fault_name(std::get<0>(info.param)) + "_"
                                  + sdl_name(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Table, HostileInput,
                         ::testing::Combine(::testing::ValuesIn(hostile_files),
                                            ::testing::Values(Sdl::classic, Sdl::compat)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                  + sdl_name(std::get<1>(info.param));
                         });

//-----------------------------------------------------------------------------
// Odd surroundings: standard descriptors, signals, no display
//-----------------------------------------------------------------------------

struct Surroundings {
    const char* name;
    Stderr err;
    bool x11;       // in a real window under Xvfb (the X connection matters)
    bool bad_music; // so that there is a warning to write
    int stop_signal;
    std::chrono::milliseconds stop_after; // once the stop handlers (and any window) are in
};

const Surroundings surroundings[] = {
    // Closed, descriptor 2 would become the X connection and take the warning.
    {"stderr_closed_under_x", Stderr::closed, true, true, SIGTERM, 1500ms},
    // The warning must not kill it with SIGPIPE.
    {"stderr_a_pipe_nobody_reads", Stderr::unread_pipe, false, true, SIGTERM, 1000ms},
    {"hangup_ends_it", Stderr::pipe, false, false, SIGHUP, 500ms},
    // The handlers are in before the pictures load.
    {"stop_at_once", Stderr::pipe, false, false, SIGTERM, 0ms},
};

void PrintTo(const Surroundings& row, std::ostream* out)
{
    *out << row.name;
}

class OddSurroundings : public ::testing::TestWithParam<std::tuple<Surroundings, Sdl>> {};

TEST_P(OddSurroundings, EndsCleanlyOnItsStopSignal)
{
    const auto& [row, sdl] = GetParam();
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    if (row.bad_music)
        write_bytes(dir.path + "/res/zozom.xm", hostile_xm(XmFault::mp3_sync));
    XServer x;
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    if (!add_sdl(env, sdl))
        GTEST_SKIP() << find_sdl(sdl).why_not;
    if (row.x11) {
        if (const std::string why = missing_programs({"Xvfb"}); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(x.start()) << "no Xvfb could be started";
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("DISPLAY=" + x.display());
    } else {
        env.push_back("SDL_VIDEODRIVER=dummy");
    }

    Child child = spawn({intro_binary()}, dir.path, env, row.err);
    ASSERT_TRUE(wait_until([&] { return handles_stop_signals(child.pid); }, hang_limit))
        << "no stop handlers";
    if (row.x11) {
        // The X connection is open once the window is there; the wait after
        // it is for the warning to be written.
        Display* d = connect_display(x.display());
        const Window window = d != nullptr ? wait_for_window(d, "Tavolin 2", hang_limit) : 0;
        if (d != nullptr)
            disconnect_display(d);
        if (window == 0)
            kill_child(child);
        ASSERT_NE(window, 0u) << "no window titled \"Tavolin 2\"";
    }
    const std::optional<int> early = wait_exit(child, row.stop_after);
    ASSERT_FALSE(early) << "ended by itself: " << describe_status(*early) << "\n"
                        << child.stderr_text;
    kill(child.pid, row.stop_signal);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "did not end after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    if (row.err == Stderr::pipe)
        EXPECT_TRUE(tavolin_lines(child.stderr_text).empty()) << child.stderr_text;
}

INSTANTIATE_TEST_SUITE_P(Table, OddSurroundings,
                         ::testing::Combine(::testing::ValuesIn(surroundings),
                                            ::testing::Values(Sdl::classic, Sdl::compat)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                  + sdl_name(std::get<1>(info.param));
                         });

// With no DISPLAY and no driver asked for, classic SDL falls back to text art
// on the terminal and sdl12-compat to a window nobody sees: one line, status 1.
TEST(NoDisplay, AWindowlessFallbackIsRefused)
{
    for (const Sdl sdl : sdls_here()) {
        SCOPED_TRACE(sdl_name(sdl));
        TempDir dir, runtime;
        ASSERT_TRUE(write_res(dir.path + "/res"));
        chmod(runtime.path.c_str(), 0700);
        // Unset rather than empty: an empty SDL_VIDEODRIVER names no driver.
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy",
                                        "SDL_VIDEODRIVER",
                                        "DISPLAY",
                                        "WAYLAND_DISPLAY",
                                        "XDG_RUNTIME_DIR=" + runtime.path,
                                        "ASAN_OPTIONS=detect_leaks=0"};
        add_sdl(env, sdl);
        Child child = spawn({intro_binary()}, dir.path, env);
        const std::optional<int> status = wait_or_kill(child, hang_limit);
        ASSERT_TRUE(status) << "still running " << hang_limit.count() << " s after start";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
        const std::vector<std::string> lines = tavolin_lines(child.stderr_text);
        ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
        EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
    }
}

//-----------------------------------------------------------------------------
// Every accepted variant draws the plain picture's frames, on both SDLs
//-----------------------------------------------------------------------------

// Before the slides, fading in, fully opaque (alpha 255), fading out.
const char* const frames[] = {"100", "300", "528", "700"};

bool run_tool(const std::vector<std::string>& argv, const std::string& cwd,
              const std::vector<std::string>& env, std::string& output)
{
    Child child = spawn(argv, cwd, env);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    output = child.stderr_text;
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Renders the frames with the file as res/<file>, on sdl, into dir/<tag>.N.
void render(const std::string& dir, const std::string& file, const BmpSpec& layout, Sdl sdl,
            const std::string& tag)
{
    const std::string run = dir + "/" + tag;
    ASSERT_TRUE(write_res(run + "/res"));
    write_bytes(run + "/res/" + file, hostile_bmp(layout));
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "ASAN_OPTIONS=detect_leaks=0"};
    ASSERT_TRUE(add_sdl(env, sdl)) << find_sdl(sdl).why_not;
    std::vector<std::string> argv = {FRAME_DUMP, "render", dir + "/" + tag};
    argv.insert(argv.end(), std::begin(frames), std::end(frames));
    std::string output;
    ASSERT_TRUE(run_tool(argv, run, env, output)) << tag << ": " << output;
}

struct Variant {
    const char* name;
    const char* file;
    BmpSpec layout;
};

const Variant variants[] = {
    {"slide_1_bit", "sl0.dat", {.bits = 1}},
    {"slide_4_bit", "sl0.dat", {.bits = 4}},
    {"slide_8_bit", "sl0.dat", {.bits = 8}},
    {"slide_555", "sl0.dat", {.bits = 16}},
    {"slide_32_bit", "sl0.dat", {.bits = 32}},
    {"slide_32_bit_zero_alpha", "sl0.dat", {.bits = 32, .alpha_mask = true}},
    {"slide_top_down", "sl0.dat", {.height = -16}},
    {"background_8_bit", "back.dat", {.width = window_width, .height = window_height, .bits = 8}},
    // Classic SDL read these palettes from the wrong place, and refused the
    // run-length pictures sdl12-compat showed.
    {"slide_1_bit_64_byte_header", "sl0.dat", {.bits = 1, .info_size = 64}},
    {"slide_4_bit_v4_header", "sl0.dat", {.bits = 4, .info_size = 108}},
    {"slide_8_bit_v5_header", "sl0.dat", {.bits = 8, .info_size = 124}},
    {"slide_rle8", "sl0.dat", {.bits = 8, .rle = true}},
    {"slide_rle4", "sl0.dat", {.bits = 4, .rle = true}},
    {"background_8_bit_56_byte_header",
     "back.dat",
     {.width = window_width, .height = window_height, .bits = 8, .info_size = 56}},
    {"background_rle8",
     "back.dat",
     {.width = window_width, .height = window_height, .bits = 8, .rle = true}},
    {"slide_555_masks",
     "sl0.dat",
     {.bits = 16, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f}},
    // sdl12-compat ignored the masks of a 64-byte header and showed 5-5-5 as 5-6-5.
    {"slide_555_masks_64_byte_header",
     "sl0.dat",
     {.bits = 16, .info_size = 64, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f}},
    {"background_32_bit_zero_alpha",
     "back.dat",
     {.width = window_width, .height = window_height, .bits = 32, .alpha_mask = true}},
};

void PrintTo(const Variant& row, std::ostream* out)
{
    *out << row.name;
}

class AcceptedVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(AcceptedVariant, DrawsThePlainPicturesFramesOnBothSdls)
{
    const Variant& v = GetParam();
    BmpSpec plain = v.layout;
    plain.bits = 24;
    plain.alpha_mask = false;
    plain.info_size = 0;
    plain.rle = false;
    plain.red_mask = plain.green_mask = plain.blue_mask = 0;
    plain.height = plain.height < 0 ? -plain.height : plain.height;

    const std::vector<Sdl> here = sdls_here();
    if (here.empty())
        GTEST_SKIP() << "scripts/sdl12-compat.sh finds no SDL 1.2 at all";
    TempDir dir;
    render(dir.path, v.file, plain, here[0], "plain");
    for (const Sdl sdl : here)
        render(dir.path, v.file, v.layout, sdl, sdl_name(sdl));
    if (HasFatalFailure())
        return;
    for (const char* frame : frames)
        for (const Sdl sdl : here) {
            const std::string tag = sdl_name(sdl);
            std::string output;
            const bool same = run_tool({FRAME_DUMP, "compare", dir.path + "/plain." + frame,
                                        dir.path + "/" + tag + "." + frame},
                                       dir.path, {}, output);
            EXPECT_TRUE(same) << tag << ", frame " << frame << ": " << output;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedVariant, ::testing::ValuesIn(variants),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
