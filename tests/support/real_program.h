// SPDX-License-Identifier: MIT
// Test fixtures for the tests that start the real program: a temporary
// folder, the real program and the SDL library it runs on, and a private Xvfb
// server. The pictures, the module and res/ folders are the stand-in media's.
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

//-----------------------------------------------------------------------------
// Folders
//-----------------------------------------------------------------------------

// A fresh directory under $TMPDIR, removed (with everything in it) by the
// destructor.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

//-----------------------------------------------------------------------------
// Child processes
//-----------------------------------------------------------------------------

// spawn, wait_exit, wait_or_kill, hang_limit and the rest are the tests'
// common runner, support/process.h.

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

//-----------------------------------------------------------------------------
// Xvfb
//-----------------------------------------------------------------------------

// A private X server on a display number it picks itself, started through
// the tests' runner (spawn) with -noreset so that quick reconnects do not race
// a server reset.
struct XServer {
    Child child;
    int number = -1;
    std::string display() const { return ":" + std::to_string(number); }
    bool start();
    void stop();
    ~XServer() { stop(); }
};
