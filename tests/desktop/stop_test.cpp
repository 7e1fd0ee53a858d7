// SPDX-License-Identifier: MIT
// The running intro in a real window under Xvfb, on both SDL 1.2
// implementations: SIGINT and SIGTERM end it like ESC, the window's close
// request does not, and without an audio device it still runs and ESC ends it.
#include "support/real_program.h"
#include "support/xwindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// One running intro in its own X server and start folder.
struct RunningIntro {
    TempDir dir;
    XServer x;
    Display* display = nullptr;
    Window window = 0;
    Child child;

    ~RunningIntro()
    {
        kill_child(child);
        if (display != nullptr)
            disconnect_display(display);
    }
};

// Starts the intro and waits for its window and its stop handlers; skips the
// test where this machine lacks that SDL 1.2.
void start_intro(RunningIntro& r, Sdl sdl, const std::string& audio_driver)
{
    if (const std::string why = missing_programs({"Xvfb", "xdotool"}); !why.empty())
        GTEST_SKIP() << why;
    const SdlLibrary lib = find_sdl(sdl);
    if (!lib.here)
        GTEST_SKIP() << lib.why_not;
    ASSERT_TRUE(write_res(r.dir.path + "/res"));
    ASSERT_TRUE(r.x.start()) << "no Xvfb could be started";
    r.display = connect_display(r.x.display());
    ASSERT_NE(r.display, nullptr);

    std::vector<std::string> env = {"DISPLAY=" + r.x.display(), "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=" + audio_driver};
    env.insert(env.end(), lib.env.begin(), lib.env.end());
    r.child = spawn({intro_binary()}, r.dir.path, env);
    r.window = wait_for_window(r.display, "Tavolin 2", hang_limit);
    ASSERT_NE(r.window, 0u) << "no window titled \"Tavolin 2\"; stderr: "
                            << (drain_stderr(r.child), r.child.stderr_text);
    ASSERT_TRUE(wait_until([&] { return handles_stop_signals(r.child.pid); }, hang_limit));
}

// Ending by itself, with status 0.
void expect_clean_end(RunningIntro& r)
{
    const std::optional<int> status = wait_exit(r.child, hang_limit);
    ASSERT_TRUE(status) << "still running " << hang_limit.count() << " s later";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
}

void send_escape(RunningIntro& r)
{
    Child xdotool =
        spawn({"/usr/bin/xdotool", "key", "--window", std::to_string(r.window), "Escape"},
              r.dir.path, {"DISPLAY=" + r.x.display()});
    const std::optional<int> status = wait_or_kill(xdotool, hang_limit);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "xdotool failed: " << xdotool.stderr_text;
}

//-----------------------------------------------------------------------------
// SIGINT and SIGTERM
//-----------------------------------------------------------------------------

struct StopSignal {
    Sdl sdl;
    int signal;
};

void PrintTo(const StopSignal& s, std::ostream* out)
{
    *out << sdl_name(s.sdl) << (s.signal == SIGTERM ? " SIGTERM" : " SIGINT");
}

class StopBySignal : public ::testing::TestWithParam<StopSignal> {};

TEST_P(StopBySignal, EndsWithStatusZero)
{
    RunningIntro r;
    start_intro(r, GetParam().sdl, "dummy");
    if (HasFatalFailure() || IsSkipped())
        return;
    // Let a few frames pass so the signal lands in a running loop.
    ASSERT_FALSE(wait_exit(r.child, 200ms)) << r.child.stderr_text;

    kill(r.child.pid, GetParam().signal);
    expect_clean_end(r);
    EXPECT_EQ(r.child.stderr_text, "");
}

INSTANTIATE_TEST_SUITE_P(
    BothSdls, StopBySignal,
    ::testing::Values(StopSignal{Sdl::classic, SIGTERM}, StopSignal{Sdl::classic, SIGINT},
                      StopSignal{Sdl::compat, SIGTERM}, StopSignal{Sdl::compat, SIGINT}),
    [](const ::testing::TestParamInfo<StopSignal>& info) {
        return sdl_name(info.param.sdl) + (info.param.signal == SIGTERM ? "_SIGTERM" : "_SIGINT");
    });

//-----------------------------------------------------------------------------
// The close request and the missing audio device
//-----------------------------------------------------------------------------

class RealWindow : public ::testing::TestWithParam<Sdl> {};

TEST_P(RealWindow, CloseRequestChangesNothing)
{
    RunningIntro r;
    start_intro(r, GetParam(), "dummy");
    if (HasFatalFailure() || IsSkipped())
        return;
    // A window manager sends the request only to windows that ask for it.
    ASSERT_TRUE(accepts_close_request(r.display, r.window));

    send_close_request(r.display, r.window);
    send_close_request(r.display, r.window);
    EXPECT_FALSE(wait_exit(r.child, 1000ms)) << "the close request ended the intro";
    if (r.child.pid <= 0)
        return;
    EXPECT_NE(find_window(r.display, "Tavolin 2"), 0u) << "the window went away";

    // Still alive and listening: ESC ends it as always.
    send_escape(r);
    expect_clean_end(r);
}

TEST_P(RealWindow, NoAudioDeviceWarnsOnceAndEscStillEnds)
{
    RunningIntro r;
    start_intro(r, GetParam(), "nonexistent");
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(wait_until(
        [&] {
            drain_stderr(r.child);
            return r.child.stderr_text.find('\n') != std::string::npos;
        },
        hang_limit))
        << "no warning: " << r.child.stderr_text;
    ASSERT_FALSE(wait_exit(r.child, 300ms)) << "ended by itself: " << r.child.stderr_text;

    send_escape(r);
    expect_clean_end(r);
    const std::vector<std::string> lines = lines_of(r.child.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << r.child.stderr_text;
    EXPECT_NE(lines[0].find("audio"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(BothSdls, RealWindow, ::testing::Values(Sdl::classic, Sdl::compat),
                         sdl_case_name<::testing::TestParamInfo<Sdl>>);

} // namespace
