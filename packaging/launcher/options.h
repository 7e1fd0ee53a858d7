// SPDX-License-Identifier: MIT
// What the `tavolin2` command on Linux and tavolin2.exe / tavolin2-fullscreen.exe
// on Windows take, in one place: the options, the window's factor on a given
// screen, the checks and every line they print. Pure: the system's part
// (asking the screen, starting the intro) is each launcher's own main.
//   read_options   the arguments read into what was asked, or why not
//   settle         what was asked held against the screen: what
//                  TAVOLIN2_SCREEN is set to, or the one line refusing it
//   usage_text     --help's text, the same on both systems
#pragma once

#include <string>

namespace launcher {

// What ends the launcher before anything starts, and the status it ends with.
enum class Action { start, help, version, refuse };
constexpr int refused_status = 2;

struct Asked {
    Action action = Action::start;
    bool fullscreen = false;
    int scale = 0;          // --scale's factor; 0 when not given
    std::string scale_text; // as it was typed
    std::string refusal;    // Action::refuse: the line saying why
};

// argv[0] is the program's own name and is not read. `fullscreen` is what
// the program does without --fullscreen (tavolin2-fullscreen.exe: true).
Asked read_options(int argc, const char* const* argv, bool fullscreen);

// The screen's size in pixels; 0 x 0 when there is no screen to ask.
struct Screen {
    int w = 0, h = 0;
};

struct Settled {
    bool refused = false;
    std::string refusal; // refused: the line saying why
    // The value TAVOLIN2_SCREEN takes: "fullscreen" or the window's factor,
    // empty to leave the variable as the user has it.
    std::string screen;
};

// `keep_users` is true when the user has set how to show the window
// (TAVOLIN2_SCREEN, or SDL12COMPAT_WINDOW_SCALING on Linux): without an
// option the launcher then picks no factor of its own.
Settled settle(const Asked& asked, Screen screen, bool keep_users);

std::string usage_text();
std::string version_text();

} // namespace launcher
