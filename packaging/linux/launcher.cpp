// SPDX-License-Identifier: MIT
// tavolin2-launcher: the Linux launcher, which the `tavolin2` command
// (tavolin2-launcher.in) starts inside the intro's data folder. It reads the
// options (packaging/launcher/options.h), asks screen-size for the screen,
// tells the screen shim how to show the intro (TAVOLIN2_SCREEN, big_screen.h)
// and becomes the intro, which reads no options. The intro, screen-size and
// the shim lie beside this program, wherever that is.
//
// The shim is handed to the dynamic loader by its bare name, with this folder
// on LD_LIBRARY_PATH: the loader splits LD_PRELOAD at spaces and colons, so a
// path would break in a folder named "my projects", while a name without a
// slash is looked up along the library path like any library.
#include "big_screen.h"
#include "options.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr const char* shim_name = "tavolin2-screen.so";

std::string own_folder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string folder = path;
    return folder.substr(0, folder.rfind('/'));
}

bool has(const char* variable)
{
    return std::getenv(variable) != nullptr;
}

// Puts `entry` before (or after) what the variable holds, `separator` between.
void add_to(const char* variable, const std::string& entry, char separator, bool first)
{
    const char* now = std::getenv(variable);
    std::string value = entry;
    if (now != nullptr && *now != '\0')
        value = first ? entry + separator + now : now + std::string(1, separator) + entry;
    setenv(variable, value.c_str(), 1);
}

// Debian 12's libsdl1.2-compat keeps sdl12-compat in a folder of its own
// beside classic SDL; where it is the system's SDL 1.2 (Debian 13) the folder
// is not there. After the user's own entries, so those still win.
void choose_sdl()
{
    const std::string compat = TAVOLIN_SDL12_COMPAT_DIR;
    if (access((compat + "/libSDL-1.2.so.0").c_str(), F_OK) == 0)
        add_to("LD_LIBRARY_PATH", compat, ':', false);

    // sdl12-compat shows the window through an SDL2 renderer. The one SDL2
    // picks by itself, OpenGL, costs four to five times the CPU of SDL2's
    // software renderer drawing straight into the X window's own pixels
    // wherever OpenGL runs on the processor, as it does without a GPU
    // (docs/performance.md). Those pixels are X11's, so the driver is pinned
    // to x11 (XWayland on a Wayland desktop), which classic SDL picks anyway.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (has("DISPLAY") && (driver == nullptr || std::strcmp(driver, "x11") == 0)) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

// What screen-size prints, read from a pipe; 0 x 0 when it has no screen.
launcher::Screen ask_screen(const std::string& folder)
{
    launcher::Screen screen;
    int out[2];
    if (pipe(out) != 0)
        return screen;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string helper = folder + "/screen-size";
    char* argv[] = {const_cast<char*>("screen-size"), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char text[64] = "";
    size_t got = 0;
    for (ssize_t n; !failed && got < sizeof text - 1
                    && (n = read(out[0], text + got, sizeof text - 1 - got)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got += size_t(n);
    }
    close(out[0]);
    int status = 1;
    while (!failed && waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    const bool answered = !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!answered || std::sscanf(text, "%d %d", &screen.w, &screen.h) != 2)
        screen = {};
    return screen;
}

} // namespace

int main(int argc, char** argv)
{
    const launcher::Asked asked = launcher::read_options(argc, argv, false);
    switch (asked.action) {
    case launcher::Action::help:
        std::fputs(launcher::usage_text().c_str(), stdout);
        return 0;
    case launcher::Action::version:
        std::fputs(launcher::version_text().c_str(), stdout);
        return 0;
    case launcher::Action::refuse:
        std::fprintf(stderr, "%s\n", asked.refusal.c_str());
        return launcher::refused_status;
    case launcher::Action::start:
        break;
    }

    const std::string folder = own_folder();
    choose_sdl();
    // A factor the user has set for either the shim or sdl12-compat wins
    // when no option asks for one.
    const bool keep_users = has(screen_variable) || has("SDL12COMPAT_WINDOW_SCALING");
    // Fullscreen finds the desktop itself; the rest needs the screen.
    launcher::Screen screen;
    if (!asked.fullscreen && (asked.scale != 0 || !keep_users))
        screen = ask_screen(folder);
    const launcher::Settled settled = launcher::settle(asked, screen, keep_users);
    if (settled.refused) {
        std::fprintf(stderr, "%s\n", settled.refusal.c_str());
        return launcher::refused_status;
    }

    // The shim scales the window and fullscreen alike, on either SDL, so
    // sdl12-compat is left nothing to scale. It is preloaded on every run:
    // with nothing to show larger it passes the calls on, and it still ends
    // the intro in a line of its own when the display goes.
    if (!settled.screen.empty()) {
        setenv(screen_variable, settled.screen.c_str(), 1);
        unsetenv("SDL12COMPAT_WINDOW_SCALING");
    }
    add_to("LD_LIBRARY_PATH", folder, ':', true);
    add_to("LD_PRELOAD", shim_name, ':', true);

    const std::string intro = folder + "/tavolin2";
    execl(intro.c_str(), "tavolin2", static_cast<char*>(nullptr));
    std::fprintf(stderr, "tavolin2: cannot start %s: %s\n", intro.c_str(), std::strerror(errno));
    return 1;
}
