// SPDX-License-Identifier: MIT
// Writes the start of the intro's music as the native SDL_mixer mixes it:
//   native_mix MODULE OUT FRAMES
// opens audio with the intro's settings (intro.h) on classic SDL's disk
// driver, which writes the mixed stream to OUT as fast as it can, plays
// MODULE looping and stops once FRAMES frames of it are written.
// Silent buffers before the music starts are part of the file; compare
// from the first sound on.
#include "support/disk_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: native_mix MODULE OUT FRAMES\n");
        return 2;
    }
    use_disk_audio(argv[2]);
    // An SDL audio format's low byte is its bits a sample.
    const long frame_bytes = mix_channels * (mix_format & 0xff) / 8;
    const long bytes = std::atol(argv[3]) * frame_bytes;
    if (SDL_Init(0) < 0 || !open_mixer_as_intro()) {
        std::fprintf(stderr, "native_mix: no disk audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (music == nullptr) {
        std::fprintf(stderr, "native_mix: %s\n", Mix_GetError());
        return 1;
    }
    // The device writes silence from the open on; loading the module takes
    // long enough for many buffers, so the count starts after the play call,
    // with two buffers to spare for the one being mixed then. Counted from
    // after the call, a pause of this process can only add buffers of music
    // to the file, never leave fewer than asked for.
    Mix_PlayMusic(music, -1);
    struct stat st = {};
    stat(argv[2], &st);
    const long end = st.st_size + bytes + 2 * mix_buffer_frames * frame_bytes;
    while (stat(argv[2], &st) == 0 && st.st_size < end)
        SDL_Delay(5);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
