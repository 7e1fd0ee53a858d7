// SPDX-License-Identifier: MIT
// Test fixtures for the failure and long-run tests: a temporary folder, the
// real program started as a child process, and a private Xvfb server. The
// pictures, the module and res/ folders are the stand-in media's.
#pragma once

#include <SDL.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "intro.h"
#include "support/media.h"
#include "support/process.h"

// ---- folders --------------------------------------------------------------

// A fresh directory under $TMPDIR, removed (with everything in it) by the
// destructor.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// ---- child processes ------------------------------------------------------

struct Child {
    int pid = -1;
    int stderr_fd = -1;
    std::string stderr_text; // everything read so far
};

// What the child's stderr is: a pipe read back into stderr_text, closed, or a
// pipe nobody reads.
enum class Stderr { pipe, closed, unread_pipe };

// Starts argv[0] in cwd with the current environment plus `env` (NAME=value;
// a bare NAME takes the variable away), stdout to /dev/null, and the stop,
// hangup and pipe signals at their defaults.
Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env, Stderr err = Stderr::pipe);
// Reads whatever stderr has ready into child.stderr_text.
void drain_stderr(Child& child);
// Waits for the child to end, up to timeout; the raw wait status, or nothing
// if it is still running.
std::optional<int> wait_exit(Child& child, std::chrono::milliseconds timeout);
// wait_exit, and kill_child when the child is still running after timeout.
std::optional<int> wait_or_kill(Child& child, std::chrono::milliseconds timeout);
// Kills and reaps a child that is still running (test clean-up).
void kill_child(Child& child);
// How long a test waits for what must happen (a window, an exit, a warning)
// before calling it a hang. Passing never waits this long, and a loaded
// machine only takes longer, so it is generous; how many frames a stop takes
// is counted exactly elsewhere (the shell tests, the valgrind run).
constexpr std::chrono::seconds hang_limit{60};

// Polls pred until it holds or timeout passes.
template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        SDL_Delay(10);
    }
}

std::vector<std::string> lines_of(const std::string& text);
std::string describe_status(int status);

// Empty when every named program is on PATH, else a reason to skip naming the
// first one missing.
std::string missing_programs(std::initializer_list<const char*> names);

// Path of the program under test.
std::string intro_binary();

// The two SDL 1.2 libraries a spawned intro can run on: classic SDL 1.2 where
// the system's library is that (not since Debian 13), sdl12-compat from its
// own folder wherever it is installed. scripts/sdl12-compat.sh decides.
enum class Sdl { classic, compat };
std::string sdl_name(Sdl sdl);
struct SdlLibrary {
    bool here = false;
    std::vector<std::string> env; // for spawn: what runs the intro on it
    std::string why_not;          // when not here, the script's reason
};
SdlLibrary find_sdl(Sdl sdl);
// Test names and gtest's printing of the cases.
void PrintTo(Sdl sdl, std::ostream* out);
template <class Info>
std::string sdl_case_name(const Info& info)
{
    return sdl_name(info.param);
}

// ---- Xvfb -----------------------------------------------------------------

// A private X server on a display number it picks itself, started with
// -noreset so that quick reconnects do not race a server reset.
struct XServer {
    int pid = -1;
    int number = -1;
    std::string display() const { return ":" + std::to_string(number); }
    bool start();
    void stop();
    ~XServer() { stop(); }
};
