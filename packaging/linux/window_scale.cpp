// SPDX-License-Identifier: MIT
// window-scale: prints the factor by which the launcher has sdl12-compat show
// the intro's window (window_scale.h), from the height of the screen that the
// SDL 1.2 library in use reports before any window exists. Asking the same
// library that will open the window needs no X tools on the user's desktop,
// and on sdl12-compat it is SDL2's own desktop mode of the first display.
// Prints nothing and exits 1 when there is no screen to ask: no display,
// or a driver without one (dummy, offscreen, a terminal).
#include "window_scale.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Without a driver named, classic SDL tries every driver it has, down to the
// terminal's text-art one, which would take the terminal over.
bool choose_driver()
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr)
        return true;
    if (std::getenv("DISPLAY") != nullptr)
        return setenv("SDL_VIDEODRIVER", "x11", 1) == 0;
    if (std::getenv("WAYLAND_DISPLAY") != nullptr)
        return setenv("SDL_VIDEODRIVER", "wayland", 1) == 0;
    return false;
}

bool has_screen(const char* driver)
{
    return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0;
}

} // namespace

int main()
{
    if (!choose_driver() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
        return 1;
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const int lines = info != nullptr ? info->current_h : 0;
    SDL_Quit();
    if (!has_screen(driver) || lines <= 0)
        return 1;
    std::printf("%d\n", window_scale(lines));
    return 0;
}
