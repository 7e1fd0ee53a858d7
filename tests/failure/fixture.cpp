// SPDX-License-Identifier: MIT
// Test fixtures for the failure and long-run tests: temporary folders, child
// processes and private X servers.
#include "failure/fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives each test its own folder, child process and X server, and puts them away again. spawn()
// builds the environment, forks and returns a Child, whose pid and stderr_fd are the state that
// drain_stderr(), wait_exit() and kill_child() share; -1 in either means there is nothing left to
// reap or to read. find_sdl() supplies the environment entries that make a spawned program load
// one SDL or the other. XServer::start() must have succeeded before its number names a display,
// and stop() ends that server.
extern char** environ;

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Temporary folders
//-----------------------------------------------------------------------------

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/tavolin-failure-XXXXXX";
    // mkdtemp() overwrites the six X's in place, so it needs a writable, terminated buffer; the
    // real name is read back from it.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = buf.data();
}

TempDir::~TempDir()
{
    // An unreadable fixture file or folder must not stop the clean-up.
    std::error_code ec;
    // The iterator enters a folder only on increment, after the owner's rights were added to it,
    // so a folder with mode 000 can still be listed and emptied. The error_code overloads keep the
    // destructor from throwing on a failed call.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

//-----------------------------------------------------------------------------
// Child processes
//-----------------------------------------------------------------------------

Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env, Stderr err)
{
    std::vector<std::string> overrides = env;
    // In the sanitizer build the program's leaks at exit are SDL2's, Mesa's,
    // Xlib's and the mixer's, reported with stacks cut short at the first
    // library without frame pointers; the valgrind test checks the program's
    // own leaks with whole stacks. Memory errors and undefined behaviour are
    // still reported.
    if (argv[0] == intro_binary())
        overrides.push_back("ASAN_OPTIONS=detect_leaks=0");

    // Inherited entries that an override names are dropped first, so no variable appears twice
    // with an old and a new value.
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        // An override matches as a bare NAME or by its NAME= prefix. For an inherited DISPLAY=:0,
        // the override DISPLAY=:5 matches on its first 8 characters, while DISPLAYS=1 does not.
        for (const std::string& o : overrides)
            overridden |= o == name || o.compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden)
            envs.push_back(entry);
    }
    // A bare NAME has done its work by removing the inherited entry and is not passed on.
    for (const std::string& o : overrides)
        if (o.find('=') != std::string::npos)
            envs.push_back(o);

    // These arrays only point into the strings of argv and envs, so neither may change from here
    // until execve(). They are built before the fork to leave the child little to do.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envs)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // Close-on-exec keeps both ends out of the new program, and out of other children that exec
    // meanwhile. The dup2() onto 2 below makes a copy without that flag.
    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();

    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // A test run from a terminal or ctest may have the signals ignored or
        // blocked; the program must see them as a desktop would send them.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(sig, SIG_DFL);
        // In a group of its own, the child is not hit by a Ctrl-C typed at the terminal running
        // the tests.
        setpgid(0, 0);
        // No O_CLOEXEC: where 0 or 1 was closed, the open takes its number
        // and the dup2 onto itself would leave the flag on it.
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        if (null_fd > 2)
            close(null_fd);
        if (err == Stderr::closed)
            close(2);
        else
            dup2(err_pipe[1], 2);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        // Runs after chdir(), so a relative program path is looked up from cwd. If it fails,
        // _exit() leaves without flushing the stdio buffers copied from the parent, which would
        // print their text twice.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, read() could never report the end of the child's output.
    close(err_pipe[1]);
    if (err == Stderr::pipe) {
        child.stderr_fd = err_pipe[0];
        // Lets drain_stderr() return when the pipe is empty instead of blocking the test.
        fcntl(child.stderr_fd, F_SETFL, O_NONBLOCK);
    } else {
        // With the read end gone, for unread_pipe the child's first write to stderr raises SIGPIPE
        // or, if that is ignored, fails with EPIPE.
        close(err_pipe[0]);
    }
    return child;
}

void drain_stderr(Child& child)
{
    if (child.stderr_fd < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(child.stderr_fd, buf, sizeof buf);
        if (n > 0) {
            child.stderr_text.append(buf, std::size_t(n));
            continue;
        }
        // Zero means every write end is closed. A negative result, such as EAGAIN on an empty
        // pipe, keeps the descriptor for the next call.
        if (n == 0) {
            close(child.stderr_fd);
            child.stderr_fd = -1;
        }
        return;
    }
}

std::optional<int> wait_exit(Child& child, std::chrono::milliseconds timeout)
{
    if (child.pid <= 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Drained on every round, since a child that fills the pipe would block in write() and
        // never exit.
        drain_stderr(child);
        int status = 0;
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid) {
            // The pid is reaped and may be reused, so a later kill_child() must not signal it.
            child.pid = -1;
            // The pipe may still hold the last lines.
            fcntl(child.stderr_fd, F_SETFL, 0);
            drain_stderr(child);
            return status;
        }
        // Tested after waitpid(), so even a zero timeout looks once.
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        usleep(5000);
    }
}

std::optional<int> wait_or_kill(Child& child, std::chrono::milliseconds timeout)
{
    const std::optional<int> status = wait_exit(child, timeout);
    if (!status)
        kill_child(child);
    return status;
}

void kill_child(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;
    }
    if (child.stderr_fd >= 0) {
        close(child.stderr_fd);
        child.stderr_fd = -1;
    }
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string describe_status(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

std::string missing_programs(std::initializer_list<const char*> names)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::vector<std::string> folders;
    for (std::string dir; std::getline(dirs, dir, ':');)
        folders.push_back(dir.empty() ? "." : dir);
    for (const char* name : names) {
        bool found = false;
        for (const std::string& dir : folders)
            found = found || access((dir + "/" + name).c_str(), X_OK) == 0;
        if (!found)
            return std::string("no ") + name + " here (scripts/packages-test.txt)";
    }
    return {};
}

std::string intro_binary()
{
    return TAVOLIN_BINARY;
}

std::string sdl_name(Sdl sdl)
{
    return sdl == Sdl::classic ? "classic" : "compat";
}

void PrintTo(Sdl sdl, std::ostream* out)
{
    *out << sdl_name(sdl);
}

SdlLibrary find_sdl(Sdl sdl)
{
    // Stderr is merged in, so the output is either the library folder or the reason for failing,
    // and the exit status tells which.
    const std::string command =
        std::string(TAVOLIN_SOURCE_DIR) + "/scripts/sdl12-compat.sh " + sdl_name(sdl) + " 2>&1";
    SdlLibrary lib;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        lib.why_not = "cannot run " + command;
        return lib;
    }
    std::string said;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;)
        said.append(buf, n);
    const int status = pclose(out);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    if (status != 0) {
        lib.why_not = said;
        return lib;
    }
    lib.here = true;
    // Classic SDL is the system's own library: nothing to add.
    if (sdl == Sdl::compat)
        lib.env.push_back("LD_LIBRARY_PATH=" + said);
    return lib;
}

//-----------------------------------------------------------------------------
// Xvfb
//-----------------------------------------------------------------------------

// Xvfb takes the first free display number itself and writes it down fd 3
// once it listens, so servers started at the same moment never race for one.
bool XServer::start()
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const int child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // Closed before fd 3 is set up, which it may be numbered.
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (null_fd > 2)
            close(null_fd);
        // dup2() of 3 onto itself would leave close-on-exec set, and Xvfb would start without the
        // descriptor; the flag is cleared instead.
        if (ready[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(ready[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0",
               "640x480x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    // If Xvfb dies early, read() now returns 0 at once instead of poll() waiting out the 20
    // seconds.
    close(ready[1]);

    std::string digits;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may come in pieces, "1" and then "2\n"; only the newline shows it is whole.
    while (digits.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p = {ready[0], POLLIN, 0};
        char buf[16];
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = read(ready[0], buf, sizeof buf);
        if (n <= 0)
            break;
        digits.append(buf, std::size_t(n));
    }
    close(ready[0]);
    if (digits.find('\n') == std::string::npos) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return false;
    }
    // Set only once the number is complete, so stop() does nothing after a failed start.
    pid = child;
    number = std::stoi(digits);
    return true;
}

void XServer::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // SIGTERM gets five seconds to work before SIGKILL, which cannot be ignored, so the wait
        // after it ends.
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        pid = -1;
    }
}
