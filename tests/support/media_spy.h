// SPDX-License-Identifier: MIT
// Records the intro's calls into SDL and SDL_mixer, in order, with their
// arguments: each picture loaded, start-up's constants, every blit (with the source's alpha at that
// moment), free, halt, flip and quit. The test binary is linked with --wrap for
// each of them, so the intro's own calls land here first and then go on to
// the library.
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

enum class SpyCall {
    load_bmp,
    init,
    show_cursor,
    set_video_mode,
    set_caption,
    open_audio,
    load_music,
    play_music,
    blit,
    free_surface,
    halt_music,
    flip,
    quit,
};

struct SpyEntry {
    SpyCall call;
    SDL_Surface* surface = nullptr; // loaded picture, blit source, freed surface or flipped screen
    std::vector<long> args;         // blit: alpha (-1 without SDL_SRCALPHA), x, y;
                                    // load_music: the type; load_bmp: width, height
                                    // (the picture may be converted and freed later)
    std::string text;               // file names, modes, the caption
};

extern std::vector<SpyEntry> spy_log;

int spy_count(SpyCall call);
std::vector<SpyEntry> spy_calls(SpyCall call);
