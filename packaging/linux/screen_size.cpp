// SPDX-License-Identifier: MIT
// screen-size: prints the width and height of the screen ("1920 1080") as
// the SDL 1.2 library in use reports it before any window exists, for the
// launcher to size and check the intro's window by (window_scale.h). Asking
// the same library that will open the window needs no X tools on the user's
// desktop, and on sdl12-compat it is SDL2's own desktop mode of the first
// display. The launcher runs it as a program of its own, after pointing the
// dynamic loader at the SDL the intro will run on.
// Prints nothing and exits 1 when there is no screen to ask: no display,
// or a driver without one (dummy, offscreen, a terminal).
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
    const int columns = info != nullptr ? info->current_w : 0;
    const int lines = info != nullptr ? info->current_h : 0;
    SDL_Quit();
    if (!has_screen(driver) || columns <= 0 || lines <= 0)
        return 1;
    std::printf("%d %d\n", columns, lines);
    return 0;
}
