// Test fixtures for the failure and long-run tests: a temporary folder, the
// real program started as a child process, and a private Xvfb server. The
// pictures, the module and res/ folders are the stand-in media's.
#pragma once

#include <SDL.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "intro.h"
#include "support/media.h"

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
    std::string stderr_text;   // everything read so far
};

// Starts argv[0] in cwd with the current environment plus `env` (NAME=value),
// stderr piped back, stdout to /dev/null.
Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env);
// Reads whatever stderr has ready into child.stderr_text.
void drain_stderr(Child& child);
// Waits for the child to end, up to timeout; the raw wait status, or nothing
// if it is still running.
std::optional<int> wait_exit(Child& child, std::chrono::milliseconds timeout);
// wait_exit, and kill_child when the child is still running after timeout.
std::optional<int> wait_or_kill(Child& child, std::chrono::milliseconds timeout);
// Kills and reaps a child that is still running (test clean-up).
void kill_child(Child& child);
// True once the process has a handler of its own for SIGINT and SIGTERM.
bool handles_stop_signals(int pid);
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

// Path of the program under test and of the sdl12-compat library folder
// (empty when it cannot be had).
std::string intro_binary();
std::string sdl12_compat_dir();
// Points LD_LIBRARY_PATH in env at sdl12-compat; false when there is none.
bool add_compat_path(std::vector<std::string>& env);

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
