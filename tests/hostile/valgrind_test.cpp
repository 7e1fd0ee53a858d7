// SPDX-License-Identifier: MIT
// The real program under valgrind for 2,000 frames on the dummy drivers, with
// the music playing: no memory errors and nothing of ours definitely lost.
// A preloaded counter sends SIGTERM after the 2,000th frame, so the run ends
// through the ordinary stop path and shutdown. Then each hostile module the
// intro plays, mended, through the whole of the player on classic SDL.
#include "support/hostile_media.h"
#include "support/real_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

TEST(Valgrind, TwoThousandFramesCleanAndLeakFree)
{
    if (const std::string why = missing_programs({"valgrind"}); !why.empty())
        GTEST_SKIP() << why;
    constexpr long frames = 2000;
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    const std::string log = dir.path + "/valgrind.log";
    const std::string count = dir.path + "/frames";

    Child child =
        spawn({"/usr/bin/valgrind", "--error-exitcode=99", "--leak-check=full",
               "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
               "--log-file=" + log, intro_binary()},
              dir.path,
              // Preloaded by name from its folder: the loader splits a path in
              // LD_PRELOAD at a space, which the build tree's path may hold.
              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" FRAME_LIMIT_NAME,
               "LD_LIBRARY_PATH=" FRAME_LIMIT_DIR, "TAVOLIN_FRAME_LIMIT=" + std::to_string(frames),
               "TAVOLIN_FRAME_COUNT_FILE=" + count});
    // 2,000 frames back to back under valgrind take well under a minute; the
    // limit only stops a run that hangs.
    const std::optional<int> status = wait_or_kill(child, 600s);
    std::ifstream log_in(log);
    const std::string report((std::istreambuf_iterator<char>(log_in)),
                             std::istreambuf_iterator<char>());
    ASSERT_TRUE(status) << "still running after 600 s\n" << report;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << describe_status(*status) << " (99: valgrind found errors)\n"
        << report;

    // The stop request lands after frame 2,000; the frame that sees it is the last.
    long shown = 0;
    std::ifstream(count) >> shown;
    EXPECT_EQ(shown, frames + 1);
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    // The whole log where valgrind wrote no summary (it failed to start, or was killed).
    const std::size_t summary = report.find("HEAP SUMMARY");
    RecordProperty("valgrind_summary", report.substr(summary == std::string::npos ? 0 : summary));
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// The mixer's output, counted in seconds of music: classic SDL's disk driver
// writes 22,050 frames of 4 bytes a second.
constexpr std::uintmax_t music_seconds(std::uintmax_t seconds)
{
    return seconds * mix_rate * 4;
}

class ModuleUnderValgrind : public ::testing::TestWithParam<XmFault> {};

// The disk driver mixes as fast as it can, a few seconds of valgrind's time
// for a minute of music: every one of these songs many times over, each
// pitch of the short loops included. The run is stopped once that much music
// is written, not after a time, so a slow machine plays as much as a fast one.
TEST_P(ModuleUnderValgrind, PlaysAMinuteWithoutAnInvalidRead)
{
    if (const std::string why = missing_programs({"valgrind"}); !why.empty())
        GTEST_SKIP() << why;
    const SdlLibrary classic = find_sdl(Sdl::classic);
    if (!classic.here)
        GTEST_SKIP() << classic.why_not;
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    write_bytes(dir.path + "/res/zozom.xm", hostile_xm(GetParam()));
    const std::string log = dir.path + "/valgrind.log";
    const std::string music = dir.path + "/music.raw";
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                                    "SDL_DISKAUDIOFILE=" + music, "SDL_DISKAUDIODELAY=0"};
    env.insert(env.end(), classic.env.begin(), classic.env.end());
    Child child =
        spawn({"/usr/bin/valgrind", "--error-exitcode=99", "--log-file=" + log, intro_binary()},
              dir.path, env);
    const bool played = wait_until(
        [&] {
            drain_stderr(child);
            std::error_code e;
            return std::filesystem::file_size(music, e) >= music_seconds(60) && !e;
        },
        hang_limit);
    if (played)
        kill(child.pid, SIGTERM);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    const std::string report = read_text(log);
    ASSERT_TRUE(played) << "less than a minute of music after " << hang_limit.count() << " s\n"
                        << child.stderr_text << report;
    ASSERT_TRUE(status) << "SIGTERM did not end it\n" << report;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << describe_status(*status) << " (99: valgrind found errors)\n"
        << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    EXPECT_EQ(child.stderr_text.find("tavolin2:"), std::string::npos) << child.stderr_text;
}

// The mended modules, and those the mend leaves alone because the player
// copes with them.
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleUnderValgrind,
    ::testing::Values(XmFault::empty_instrument, XmFault::table_past_samples,
                      XmFault::jump_past_end, XmFault::ping_pong_one_byte,
                      XmFault::ping_pong_one_frame, XmFault::ping_pong_odd_bytes,
                      XmFault::empty_instrument_unplayed, XmFault::instrument_past_count,
                      XmFault::note_past_table, XmFault::envelope_loop_past_points,
                      XmFault::envelope_sustain_past_points, XmFault::envelope_position_no_points,
                      XmFault::envelope_position_past_table),
    [](const auto& info) { return xm_fault_name(info.param); });

} // namespace
