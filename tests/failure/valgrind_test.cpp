// SPDX-License-Identifier: MIT
// The real program under valgrind for 2,000 frames on the dummy drivers, with
// the music playing: no memory errors and nothing of ours definitely lost.
// A preloaded counter sends SIGTERM after the 2,000th frame, so the run ends
// through the ordinary stop path and shutdown.
#include "failure/fixture.h"

#include <gtest/gtest.h>

#include <csignal>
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

    Child child = spawn(
        {"/usr/bin/valgrind", "--error-exitcode=99", "--leak-check=full",
         "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite", "--log-file=" + log,
         intro_binary()},
        dir.path,
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" FRAME_LIMIT_LIBRARY,
         "TAVOLIN_FRAME_LIMIT=" + std::to_string(frames), "TAVOLIN_FRAME_COUNT_FILE=" + count});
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

} // namespace
