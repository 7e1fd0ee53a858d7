// SPDX-License-Identifier: MIT
// Test fixtures for the tests that start the real program: temporary
// folders, the programs and libraries under test, and private X servers.
#include "support/real_program.h"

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

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Temporary folders
//-----------------------------------------------------------------------------

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/tavolin-failure-XXXXXX";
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
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

//-----------------------------------------------------------------------------
// The programs and libraries under test
//-----------------------------------------------------------------------------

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
        if (ready[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(ready[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0",
               "640x480x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);

    std::string digits;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
