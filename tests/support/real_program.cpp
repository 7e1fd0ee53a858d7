// SPDX-License-Identifier: MIT
// Test fixtures for the tests that start the real program: temporary
// folders, the programs and libraries under test, and private X servers.
#include "support/real_program.h"

#include "support/temp_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Temporary folders
//-----------------------------------------------------------------------------

TempDir::TempDir()
{
    path = make_temp_folder("tavolin-program");
    if (path.empty()) {
        std::perror("mkdtemp");
        std::abort();
    }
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
    const std::string script = std::string(TAVOLIN_SOURCE_DIR) + "/scripts/sdl12-compat.sh";
    const ProgramRun run = run_program({script, sdl_name(sdl)});
    std::string said = run.output;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    SdlLibrary lib;
    if (!run.succeeded()) {
        lib.why_not = said.empty() ? script + " " + sdl_name(sdl) + " failed" : said;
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

// Xvfb takes the first free display number itself and writes it on its
// standard output once it listens, so servers started at the same moment
// never race for one. What it says on stderr is not read and may be more than
// a pipe holds.
bool XServer::start()
{
    SpawnOptions how(Stderr::null);
    how.read_stdout = true;
    child = spawn(
        {"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24"},
        ".", {}, how);
    const bool listening = wait_until(
        [&] {
            drain_stderr(child);
            return child.stdout_text.find('\n') != std::string::npos || child.stdout_fd < 0;
        },
        hang_limit);
    if (!listening || child.stdout_text.find('\n') == std::string::npos) {
        kill_child(child);
        return false;
    }
    number = std::stoi(child.stdout_text);
    return true;
}

void XServer::stop()
{
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        wait_exit(child, std::chrono::seconds(5));
    }
    kill_child(child);
    number = -1;
}
