// SPDX-License-Identifier: MIT
// The launchers' options, checks and words (options.h).
#include "options.h"

#include "big_screen.h"
#include "window_scale.h"

#include <cstring>

namespace launcher {

namespace {

constexpr const char* name = "tavolin2";

// The line carries no newline, because the launcher's main adds one when it prints it; the help
// and version texts end with their own.
Asked refusal(const std::string& why)
{
    Asked asked;
    asked.action = Action::refuse;
    asked.refusal = std::string(name) + ": " + why;
    return asked;
}

// A whole number from 1, else 0. Digits past largest_scale stop counting, so
// no number overflows: any such factor is larger than a screen can take.
int read_scale(const char* text)
{
    // A leading zero is refused outright, so "0" and "08" both give 0, which the caller takes as
    // not a number.
    if (*text == '0')
        return 0;
    int scale = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        // The test comes before the multiplication, so the result stays at or below 10 *
        // largest_scale + 9. Later characters are still checked, so a long number ending in a
        // letter gives 0.
        if (scale <= largest_scale)
            scale = scale * 10 + (*c - '0');
    }
    return scale;
}

std::string size_text(Screen screen)
{
    return std::to_string(screen.w) + "x" + std::to_string(screen.h);
}

} // namespace

Asked read_options(int argc, const char* const* argv, bool fullscreen)
{
    Asked asked;
    asked.fullscreen = fullscreen;
    // Arguments are read left to right and the first help, version or mistake ends the reading. A
    // repeated --scale overwrites the earlier one.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--fullscreen") == 0) {
            asked.fullscreen = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0
                   || std::strcmp(arg, "/?") == 0) {
            asked.action = Action::help;
            return asked;
        } else if (std::strcmp(arg, "--version") == 0) {
            asked.action = Action::version;
            return asked;
        } else if (std::strcmp(arg, "--scale") == 0 || std::strncmp(arg, "--scale=", 8) == 0) {
            // "--scale", "--scale ''" and "--scale=" are one mistake.
            const char* value = arg[7] == '=' ? arg + 8 : i + 1 < argc ? argv[++i] : "";
            // arg[7] is either '=' or the string's end here. In the two-word form the next
            // argument is taken whatever it is, so "--scale --fullscreen" is refused as a bad
            // number.
            if (*value == '\0')
                return refusal("--scale needs a whole number from 1");
            asked.scale = read_scale(value);
            asked.scale_text = value;
            if (asked.scale == 0)
                return refusal(std::string("--scale takes a whole number from 1, not '") + value
                               + "'");
        } else {
            return refusal(std::string("unknown option '") + arg + "' (--help lists them)");
        }
    }
    // Checked after the loop so the order of the options does not matter. It also refuses --scale
    // when fullscreen came from the caller's default.
    if (asked.fullscreen && asked.scale != 0)
        return refusal("--fullscreen and --scale exclude each other");
    return asked;
}

// Expects an Asked whose action is start, since the action is not looked at here. An explicit
// option wins over keep_users, which counts only when neither was given.
Settled settle(const Asked& asked, Screen screen, bool keep_users)
{
    Settled settled;
    const bool known = screen.w > 0 && screen.h > 0;
    if (asked.fullscreen) {
        settled.screen = screen_fullscreen;
    } else if (asked.scale != 0) {
        // Without a screen to ask, only what no screen could take is refused;
        // the intro then says itself that it has no display.
        const int fits = known ? fullscreen_scale(screen.w, screen.h, window_width, window_height)
                               : largest_scale;
        // The limit itself is allowed: with fits at 4, 4 passes and 5 is refused.
        if (asked.scale > fits) {
            settled.refused = true;
            // Quotes the typed text, because read_scale may have stopped counting before the last
            // digits.
            const std::string scale = std::string(name) + ": --scale " + asked.scale_text;
            settled.refusal =
                known
                    ? scale + " does not fit the " + size_text(screen)
                          + " screen; the largest that fits is " + std::to_string(fits)
                    : scale + " is larger than any screen; the largest is " + std::to_string(fits);
            return settled;
        }
        settled.screen = std::to_string(asked.scale);
    } else if (known && !keep_users) {
        // With no known screen, or a setting of the user's to keep, screen stays empty and the
        // Linux launcher leaves TAVOLIN2_SCREEN alone.
        settled.screen = std::to_string(launcher_scale(screen.w, screen.h));
    }
    return settled;
}

std::string usage_text()
{
    return "Usage: tavolin2 [--fullscreen | --scale N]\n"
           "Starts the Tavolin 2 intro; Esc ends it.\n"
           "\n"
           "  --fullscreen  the whole screen, at the desktop's own resolution: the\n"
           "                picture as large as whole multiples fit, centred on black\n"
           "  --scale N     the window N times 320x240 (1 keeps it 320x240), N as\n"
           "                large as fits on the screen; without it, as large as\n"
           "                fits within 80 % of the screen's height\n"
           "  --version     the version\n"
           "  --help        this text\n";
}

std::string version_text()
{
    return std::string(name) + " " + TAVOLIN_VERSION + "\n";
}

} // namespace launcher
