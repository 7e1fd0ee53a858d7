// SPDX-License-Identifier: MIT
// The fuzz target "module": the bytes go the way the intro's music goes. The
// check and the mend (load/xm_check.h) first; what they let through goes to
// libmikmod as SDL_mixer hands it over - every loader registered, tried in
// their order, the file read from memory through an SDL_RWops - and the
// player mixes about one second of it, in the intro's mix format. The library
// is built with the sanitizers (scripts/fuzz-deps.sh), so an out-of-bounds
// read or an undefined operation anywhere on that path ends the run.
#include "intro.h"
#include "load/media_file.h"
#include "load/xm_check.h"
#include "owned_input.h"

#include <SDL.h>
#include <mikmod.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// SDL_mixer's reader over the RWops it is given: Seek reports failure only
// for a position before the stream's start, a short Read copies what there is
// and says it read nothing, and the end is the size measured when loading.
struct RwReader {
    MREADER reader;
    SDL_RWops* rw;
    long eof;
};

BOOL rw_seek(MREADER* mr, long to, int whence)
{
    return SDL_RWseek(reinterpret_cast<RwReader*>(mr)->rw, to, whence) < 0;
}

long rw_tell(MREADER* mr)
{
    return SDL_RWtell(reinterpret_cast<RwReader*>(mr)->rw);
}

BOOL rw_read(MREADER* mr, void* buf, size_t size)
{
    return SDL_RWread(reinterpret_cast<RwReader*>(mr)->rw, buf, int(size), 1);
}

int rw_get(MREADER* mr)
{
    unsigned char c;
    return SDL_RWread(reinterpret_cast<RwReader*>(mr)->rw, &c, 1, 1) == 1 ? c : EOF;
}

BOOL rw_eof(MREADER* mr)
{
    return rw_tell(mr) >= reinterpret_cast<RwReader*>(mr)->eof;
}

// About a second of sound, in the intro's buffers.
constexpr int mix_buffers = mix_rate / mix_buffer_frames + 1;
constexpr int mix_buffer_bytes = mix_buffer_frames * mix_channels * 2;

void play_a_second(const FileBytes& file)
{
    SDL_RWops* rw = SDL_RWFromConstMem(file.data, int(file.size));
    RwReader reader = {{rw_seek, rw_tell, rw_read, rw_get, rw_eof, 0, 0}, rw, long(file.size)};
    // SDL_mixer's channel limit, and its flags: no looping or wrapping of its
    // own, the module's speed and panning commands obeyed.
    MODULE* module = Player_LoadGeneric(&reader.reader, 64, 0);
    if (module != nullptr) {
        module->extspd = 1;
        module->panflag = 1;
        module->wrap = 0;
        module->loop = 0;
        Player_Start(module);
        Player_SetVolume(SDL_MIX_MAXVOLUME);
        static std::array<SBYTE, mix_buffer_bytes> buffer;
        // The intro loops the song: SDL_mixer starts it again when it ends.
        for (int i = 0; i < mix_buffers; ++i) {
            if (!Player_Active()) {
                Player_Stop();
                Player_Start(module);
                Player_SetVolume(SDL_MIX_MAXVOLUME);
            }
            VC_WriteBytes(buffer.data(), buffer.size());
        }
        Player_Stop();
        Player_Free(module);
    }
    SDL_RWclose(rw);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // SDL_mixer's set-up of the library for the intro's mixer.
    md_mode = DMODE_16BITS | DMODE_HQMIXER | DMODE_SOFT_MUSIC | DMODE_SURROUND;
    static_assert(mix_format == AUDIO_S16LSB, "the mixer mixes 16-bit samples");
    if (mix_channels > 1)
        md_mode |= DMODE_STEREO;
    md_mixfreq = mix_rate;
    md_device = 0;
    md_volume = 96;
    md_musicvolume = 128;
    md_sndfxvolume = 128;
    md_pansep = 128;
    md_reverb = 0;
    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    if (MikMod_Init("") != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FileBytes file = owned_input(data, size);
    Why why;
    if (check_xm(file, why) && mend_xm(file, why) != XmMend::refused)
        play_a_second(file);
    free_media_file(file);
    return 0;
}
