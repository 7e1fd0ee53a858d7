// mixrender: plays a module once through SDL_mixer, as the intro does, with
// the disk audio driver instead of a sound card, and writes what it mixed as
// a WAV file (signed 16-bit stereo at the driver's rate: 22,050 Hz on classic
// SDL 1.2, 44,100 Hz on sdl12-compat).
//   mixrender MODULE OUT.wav [RATE]   RATE: what the driver writes, 22050 by default
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void put16(std::FILE* f, int v) { std::fputc(v & 0xff, f); std::fputc((v >> 8) & 0xff, f); }
void put32(std::FILE* f, std::uint32_t v) { put16(f, v & 0xffff); put16(f, v >> 16); }

// The driver writes silence from the moment audio opens until the music
// starts (loading takes a while when nothing holds the driver back), so
// leading all-zero frames are dropped.
bool raw_to_wav(const std::string& raw, const char* wav, int rate)
{
    std::vector<std::int16_t> s;
    if (std::FILE* f = std::fopen(raw.c_str(), "rb")) {
        std::int16_t buf[4096];
        for (std::size_t n; (n = std::fread(buf, 2, 4096, f)) > 0;) s.insert(s.end(), buf, buf + n);
        std::fclose(f);
    }
    std::size_t first = 0;
    while (first + 1 < s.size() && s[first] == 0 && s[first + 1] == 0) first += 2;
    std::FILE* f = std::fopen(wav, "wb");
    if (!f) return false;
    auto bytes = static_cast<std::uint32_t>((s.size() - first) * 2);
    std::fwrite("RIFF", 1, 4, f); put32(f, 36 + bytes); std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16); put16(f, 1); put16(f, 2); put32(f, rate); put32(f, rate * 4); put16(f, 4); put16(f, 16);
    std::fwrite("data", 1, 4, f); put32(f, bytes);
    for (std::size_t i = first; i < s.size(); ++i) put16(f, s[i]);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mixrender MODULE OUT.wav [RATE]\n");
        return 2;
    }
    std::string raw = std::string(argv[2]) + ".raw";
    int rate = argc == 4 ? std::atoi(argv[3]) : 22050;
    // The classic disk driver writes the mixed stream, as fast as it can.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        std::fprintf(stderr, "mixrender: no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (!music) {
        std::fprintf(stderr, "mixrender: cannot load %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    Mix_PlayMusic(music, 1);
    while (Mix_PlayingMusic()) SDL_Delay(10);
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    bool ok = raw_to_wav(raw, argv[2], rate);
    std::remove(raw.c_str());
    if (!ok) std::fprintf(stderr, "mixrender: cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
