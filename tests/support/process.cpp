// SPDX-License-Identifier: MIT
// The tests' child processes: starting, reading, waiting and killing, and
// what /proc says about a running one.
#include "support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

//-----------------------------------------------------------------------------
// Starting
//-----------------------------------------------------------------------------

// The current environment with each override in place of the variable it names.
static std::vector<std::string> child_environment(const std::vector<std::string>& env)
{
    std::vector<std::string> overrides = env;
    // In the sanitizer build the leaks at exit of a spawned program are SDL2's,
    // Mesa's, Xlib's and the mixer's, reported with stacks cut short at the
    // first library without frame pointers; the valgrind test checks the
    // program's own leaks with whole stacks. Memory errors and undefined
    // behaviour are still reported.
    bool asan_named = false;
    for (const std::string& o : overrides)
        asan_named |= o == "ASAN_OPTIONS" || o.rfind("ASAN_OPTIONS=", 0) == 0;
    if (!asan_named)
        overrides.push_back("ASAN_OPTIONS=detect_leaks=0");

    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& o : overrides)
            overridden |= o == name || o.compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden)
            envs.push_back(entry);
    }
    for (const std::string& o : overrides)
        if (o.find('=') != std::string::npos)
            envs.push_back(o);
    return envs;
}

static std::vector<char*> pointers(const std::vector<std::string>& words)
{
    std::vector<char*> p;
    for (const std::string& w : words)
        p.push_back(const_cast<char*>(w.c_str()));
    p.push_back(nullptr);
    return p;
}

Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env, const SpawnOptions& how)
{
    const std::vector<std::string> envs = child_environment(env);
    std::vector<char*> args = pointers(argv), envp = pointers(envs);

    // A pseudo-terminal's descriptors get no O_CLOEXEC from openpty: set here.
    int err_pipe[2], out_pipe[2] = {-1, -1};
    const bool made = how.err == Stderr::terminal
                        ? openpty(&err_pipe[0], &err_pipe[1], nullptr, nullptr, nullptr) == 0
                              && fcntl(err_pipe[0], F_SETFD, FD_CLOEXEC) == 0
                              && fcntl(err_pipe[1], F_SETFD, FD_CLOEXEC) == 0
                        : pipe2(err_pipe, O_CLOEXEC) == 0;
    if (!made || (how.read_stdout && pipe2(out_pipe, O_CLOEXEC) != 0))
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
        setpgid(0, 0);
        // No O_CLOEXEC: where 0 or 1 was closed, the open takes its number
        // and the dup2 onto itself would leave the flag on it.
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(how.read_stdout ? out_pipe[1] : null_fd, 1);
        if (how.err == Stderr::closed)
            close(2);
        else if (how.err == Stderr::null)
            dup2(null_fd, 2);
        else
            dup2(err_pipe[1], 2);
        if (null_fd > 2)
            close(null_fd);
        if (how.file_size_limit > 0) {
            const rlimit lim = {rlim_t(how.file_size_limit), rlim_t(how.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &lim);
            std::signal(SIGXFSZ, SIG_IGN); // writes then fail with EFBIG
        }
        if (how.gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(how.gid)) != 0))
            _exit(125);
        if (how.uid >= 0 && setuid(uid_t(how.uid)) != 0)
            _exit(125);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // Set on both sides of the fork, so the group is there before either goes on.
    setpgid(child.pid, child.pid);
    close(err_pipe[1]);
    if (how.err == Stderr::pipe || how.err == Stderr::terminal) {
        child.stderr_fd = err_pipe[0];
        fcntl(child.stderr_fd, F_SETFL, O_NONBLOCK);
    } else {
        close(err_pipe[0]);
    }
    if (how.read_stdout) {
        close(out_pipe[1]);
        child.stdout_fd = out_pipe[0];
        fcntl(child.stdout_fd, F_SETFL, O_NONBLOCK);
    }
    return child;
}

//-----------------------------------------------------------------------------
// Reading and waiting
//-----------------------------------------------------------------------------

// Reads what fd has ready into text; closes it at its end (a pseudo-terminal
// reports EIO once the child has gone).
static void drain(int& fd, std::string& text)
{
    if (fd < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN) {
            close(fd);
            fd = -1;
        }
        return;
    }
}

void drain_stderr(Child& child)
{
    drain(child.stderr_fd, child.stderr_text);
    drain(child.stdout_fd, child.stdout_text);
}

std::optional<int> wait_exit(Child& child, std::chrono::milliseconds timeout)
{
    if (child.pid <= 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drain_stderr(child);
        int status = 0;
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid) {
            child.pid = -1;
            // The pipes may still hold the last lines: read to their end, but
            // within the time limit, as something the child left running may
            // hold them open.
            drain_stderr(child);
            while ((child.stderr_fd >= 0 || child.stdout_fd >= 0)
                   && std::chrono::steady_clock::now() <= end) {
                usleep(5000);
                drain_stderr(child);
            }
            return status;
        }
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
        // Its whole process group too, so that nothing it started lives on.
        kill(-child.pid, SIGKILL);
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;
    }
    for (int* fd : {&child.stderr_fd, &child.stdout_fd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

bool ProgramRun::succeeded() const
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

ProgramRun run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
{
    SpawnOptions how;
    how.read_stdout = true;
    Child child = spawn(argv, ".", {}, how);
    ProgramRun run;
    run.status = wait_or_kill(child, limit);
    run.output = child.stdout_text + child.stderr_text;
    if (!run.status)
        run.output += "(" + argv[0] + " still running after the time limit: killed)\n";
    return run;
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

//-----------------------------------------------------------------------------
// /proc
//-----------------------------------------------------------------------------

bool handles_stop_signals(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
            return (caught & wanted) == wanted;
        }
    }
    return false;
}
