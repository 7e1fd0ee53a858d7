// SPDX-License-Identifier: MIT
// mixrender: plays a module once through SDL_mixer, as the intro does, and
// writes what the mixer made of it as a WAV file (signed 16-bit stereo at
// 22,050 Hz, the rate the intro opens the mixer at).
//   mixrender MODULE OUT.wav
//
// The stream is taken from the mixer's post-mix hook, from the first buffer
// of the song to its last and nothing else, so the WAV played on repeat loops
// exactly as the intro hears it: the intro's player restarts the module in the
// buffer after the one the song ends in. The disk audio driver stands in for a
// sound card, because it mixes as fast as it can; what it writes is thrown away.
// The mixer's settings are the intro's own, from its header; nothing of the
// intro's code is linked.
#include "intro.h"
#include "le_bytes.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int frame_bytes = 2 * mix_channels; // 16-bit samples
static_assert(mix_format == AUDIO_S16LSB, "the WAV holds signed 16-bit little-endian samples");

// Written by the audio thread with the mixer's lock held.
struct Capture {
    std::vector<std::uint8_t> stream;
    bool on = false;
    bool finished = false;
};
Capture capture;

// Runs after every buffer SDL_mixer mixes, just before the driver gets it.
void keep_buffer(void*, Uint8* stream, int len)
{
    if (capture.on)
        capture.stream.insert(capture.stream.end(), stream, stream + len);
}

// Called by the mixer at the start of the first buffer after the song.
void song_finished()
{
    capture.on = false;
    capture.finished = true;
}

bool write_wav(const char* path, const std::vector<std::uint8_t>& s)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    auto bytes = static_cast<std::uint32_t>(s.size());
    Bytes h;
    put_chars(h, "RIFF");
    put32(h, 36 + bytes);
    put_chars(h, "WAVEfmt ");
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, mix_channels);
    put32(h, mix_rate);
    put32(h, mix_rate * frame_bytes);
    put16(h, frame_bytes);
    put16(h, 16);
    put_chars(h, "data");
    put32(h, bytes);
    std::fwrite(h.data(), 1, h.size(), f);
    std::fwrite(s.data(), 1, s.size(), f);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mixrender MODULE OUT.wav\n");
        return 2;
    }
    // The disk driver mixes as fast as it can. SDL2's (under sdl12-compat) takes
    // only a regular file or a pipe, not /dev/null: it writes a scratch file,
    // removed as soon as the device holds it open.
    std::string scratch =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mixrender.XXXXXX";
    const int scratch_fd = mkstemp(scratch.data());
    if (scratch_fd < 0) {
        std::fprintf(stderr, "mixrender: no scratch file in %s\n", scratch.c_str());
        return 1;
    }
    close(scratch_fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", scratch.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const bool opened = SDL_Init(SDL_INIT_AUDIO) == 0
                     && Mix_OpenAudio(mix_rate, mix_format, mix_channels, mix_buffer_frames) == 0;
    unlink(scratch.c_str());
    if (!opened) {
        std::fprintf(stderr, "mixrender: no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (!music) {
        std::fprintf(stderr, "mixrender: cannot load %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    Mix_SetPostMix(keep_buffer, nullptr);
    Mix_HookMusicFinished(song_finished);
    // Under the lock no buffer is being mixed: the next one is the song's first.
    SDL_LockAudio();
    Mix_PlayMusic(music, 1);
    capture.on = true;
    SDL_UnlockAudio();
    for (bool done = false; !done; SDL_Delay(10)) {
        SDL_LockAudio();
        done = capture.finished;
        SDL_UnlockAudio();
    }
    Mix_CloseAudio();
    Mix_FreeMusic(music);
    SDL_Quit();
    bool ok = write_wav(argv[2], capture.stream);
    if (!ok)
        std::fprintf(stderr, "mixrender: cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
