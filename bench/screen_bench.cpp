// SPDX-License-Identifier: MIT
// What showing one of the intro's frames costs on a real screen: the frame
// steps compose each frame (untimed, with the stand-in pictures and font),
// and SDL_Flip, the events and a wait of no time are timed - the screen
// shim's copy and wherever the SDL underneath sends the screen on
// (sdl12-compat does it in the events or the wait, not in the flip). bench/screen_cost.sh runs it
// on a private Xvfb of each size, with the shim preloaded and TAVOLIN2_SCREEN set, on both
// SDL 1.2s; it prints one line: the median and the mean microseconds a flip, and the frames.
//   screen_bench [FRAMES]        (500 unless given; 300 run first, untimed)
#include "draw/pixel.h"
#include "geometry.h"
#include "intro.h"
#include "support/media.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <vector>

namespace {

double thread_cpu_us()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Median and mean.
void report(std::vector<double>& us, const char* what)
{
    double sum = 0;
    for (double u : us)
        sum += u;
    const std::size_t middle = us.size() / 2;
    std::nth_element(us.begin(), us.begin() + std::ptrdiff_t(middle), us.end());
    std::printf("%s median %6.0f us mean %6.0f us", what, us[middle], sum / double(us.size()));
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    void* sdl = dlopen("libSDL-1.2.so.0", RTLD_LAZY | RTLD_NOLOAD);
    const auto real_delay =
        sdl != nullptr ? reinterpret_cast<void (*)(Uint32)>(dlsym(sdl, "SDL_Delay")) : nullptr;
    if (real_delay == nullptr) {
        std::fprintf(stderr, "screen_bench: no SDL_Delay in libSDL-1.2.so.0\n");
        return 1;
    }
    if (frames <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "screen_bench: %s\n", frames <= 0 ? "no frames" : SDL_GetError());
        return 1;
    }
    SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "screen_bench: %s\n", SDL_GetError());
        return 1;
    }
    static IntroState s;
    reset_effects(s);
    attach_screen(window);
    s.background_image = load_standin(background_index, 16);
    for (int i = 0; i < slide_count; ++i)
        s.slide_images[i] = load_standin(i, 16);
    // Into the slide show, the strip full; the first flip sends everything.
    for (int frame = 0; frame < 300; ++frame) {
        compose_frame(s);
        SDL_Flip(window);
    }
    std::vector<double> cpu, past;
    for (int frame = 0; frame < frames; ++frame) {
        compose_frame(s);
        const double cpu_start = thread_cpu_us();
        const auto start = std::chrono::steady_clock::now();
        SDL_Flip(window);
        SDL_PumpEvents();
        real_delay(frame_period_ms);
        past.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count()
            - frame_period_ms * 1000.0);
        cpu.push_back(thread_cpu_us() - cpu_start);
    }
    report(cpu, "CPU a frame");
    report(past, "   past the wait");
    std::printf("   %d frames\n", frames);
    SDL_Quit();
    return 0;
}
