// SPDX-License-Identifier: MIT
// What one flip of the intro's frame costs on a real screen: the frame steps
// compose each frame (untimed, with the stand-in pictures and font), and
// SDL_Flip is timed, the screen shim's copy and the SDL underneath's update
// together. bench/screen_cost.sh runs it on a private Xvfb of each size, with
// the shim preloaded and TAVOLIN2_SCREEN set, on both SDL 1.2s; it prints
// one line: the median and the mean microseconds a flip, and the frames.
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
#include <vector>

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 500;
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
    std::vector<double> us;
    us.reserve(std::size_t(frames));
    for (int frame = 0; frame < frames; ++frame) {
        compose_frame(s);
        const auto start = std::chrono::steady_clock::now();
        SDL_Flip(window);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        SDL_PumpEvents();
    }
    double sum = 0;
    for (double u : us)
        sum += u;
    std::nth_element(us.begin(), us.begin() + frames / 2, us.end());
    std::printf("median %8.0f us  mean %8.0f us  %d frames\n", us[std::size_t(frames / 2)],
                sum / frames, frames);
    SDL_Quit();
    return 0;
}
