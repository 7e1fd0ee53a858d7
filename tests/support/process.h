// SPDX-License-Identifier: MIT
// The tests' child processes: one runner for the real program, the video tool
// and anything else a test starts, every wait with a time limit, and what the
// tests read about a running process from /proc.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct Child {
    int pid = -1;
    int stderr_fd = -1;
    std::string stderr_text; // everything read so far
    int stdout_fd = -1;
    std::string stdout_text; // the same, when stdout is read
};

// What the child's stderr is: a pipe read back into stderr_text, closed, a
// pipe nobody reads, a pseudo-terminal read back like the pipe, or /dev/null
// (for a server that may say more than a pipe holds while nobody reads).
enum class Stderr { pipe, closed, unread_pipe, terminal, null };

struct SpawnOptions {
    Stderr err = Stderr::pipe;
    bool read_stdout = false; // into stdout_text; else /dev/null
    long file_size_limit = 0; // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; 0 for none
    int uid = -1, gid = -1;   // run as this user and group (from root); -1 for ours
    SpawnOptions(Stderr e = Stderr::pipe) : err(e) {}
};

// Starts argv[0] (looked up in PATH when it has no slash) in cwd with the
// current environment plus `env` (NAME=value; a bare NAME takes the variable
// away), stdin from /dev/null, in a process group of its own, and the stop,
// hangup and pipe signals at their defaults.
Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env, const SpawnOptions& how = {});
// Reads whatever stderr (and stdout, when read) has ready.
void drain_stderr(Child& child);
// Waits for the child to end, up to timeout, reading its output meanwhile;
// the raw wait status, or nothing if it is still running.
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
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// How long run_program lets a program take before it counts as hung and is
// killed: not a measure of speed (the longest run in the tests takes
// seconds), only a stop for one that never ends.
constexpr std::chrono::minutes run_limit{10};

// A program run to its end.
struct ProgramRun {
    std::optional<int> status; // the raw wait status; nothing when killed at the limit
    std::string output;        // its stdout, then its stderr
    bool succeeded() const;    // exited with status 0
};
// Runs argv in the current folder with the current environment, its output
// read, up to limit.
ProgramRun run_program(const std::vector<std::string>& argv,
                       std::chrono::milliseconds limit = run_limit);

std::vector<std::string> lines_of(const std::string& text);
// "exit status 1", "killed by signal Segmentation fault".
std::string describe_status(int status);

// True once the process has handlers of its own for SIGINT and SIGTERM, so a
// stop signal sent now is taken, not fatal.
bool handles_stop_signals(int pid);
