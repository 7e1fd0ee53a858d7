// SPDX-License-Identifier: MIT
// SDL_mixer without a sound card, in step with the frames.
//
// Mix_OpenAudio hands its mixing callback to SDL_OpenAudio, and SDL's audio
// thread then calls it on its own clock. The ways to listen in from outside
// all lose the alignment: the disk driver starts mixing silence the moment
// the device opens, so the music begins after an unknown number of empty
// buffers (and sdl12-compat's disk driver writes 44,100 Hz, resampled); a
// Mix_SetPostMix hook sees the right stream but on that thread, at its pace.
//
// So this program defines SDL's five audio-device calls itself. An
// executable's definitions come first in the dynamic linker's search, so
// SDL_mixer's calls bind here, on classic SDL 1.2 and sdl12-compat alike. No
// device and no thread exist: pull_mix calls the mixer's callback on this
// thread, on a buffer cleared to silence as SDL clears it, of the size the
// mixer asked for (1,024 frames). The buffer size matters: the mixer restarts
// a looping module only at the start of a buffer, as it does on a real device.
// Nothing is mixed before the first pull, so the music's first sample is
// sample 0 of the stream, which belongs to frame 0.
#include "mixer_device.h"

#include <SDL.h>

#include <array>
#include <cstring>

namespace {

SDL_AudioSpec device = {};
bool device_is_open = false;
std::array<std::uint8_t, 65536> buffer = {};
int buffer_bytes = 0; // the mixer's buffer size
int buffer_read = 0;  // bytes of it already handed out
int buffer_filled = 0;

int bytes_per_frame()
{
    return (device.format & 0xff) / 8 * device.channels;
}

} // namespace

extern "C" int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    if (device_is_open) {
        SDL_SetError("Audio device is already opened");
        return -1;
    }
    SDL_AudioSpec audio = *desired;
    audio.silence =
        (audio.format == AUDIO_U8 || audio.format == AUDIO_U16LSB || audio.format == AUDIO_U16MSB)
            ? 0x80
            : 0;
    audio.size = Uint32(audio.samples) * ((audio.format & 0xff) / 8) * audio.channels;
    if (audio.callback == nullptr || audio.size == 0 || audio.size > buffer.size()) {
        SDL_SetError("Unsupported audio buffer");
        return -1;
    }
    device = audio;
    if (obtained != nullptr)
        *obtained = audio;
    else
        *desired = audio;
    buffer_bytes = int(audio.size);
    buffer_read = buffer_filled = 0;
    device_is_open = true;
    return 0;
}

extern "C" void SDL_CloseAudio(void)
{
    device_is_open = false;
}

// Nothing runs on its own, so there is nothing to pause or to lock against.
extern "C" void SDL_PauseAudio(int) {}
extern "C" void SDL_LockAudio(void) {}
extern "C" void SDL_UnlockAudio(void) {}

bool mixer_device_open()
{
    return device_is_open;
}

int mixer_device_rate()
{
    return device.freq;
}

int mixer_device_channels()
{
    return device.channels;
}

bool mixer_device_is_s16()
{
    return device.format == AUDIO_S16SYS;
}

static void mix_next_buffer()
{
    std::memset(buffer.data(), device.silence, std::size_t(buffer_bytes));
    device.callback(device.userdata, buffer.data(), buffer_bytes);
    buffer_read = 0;
    buffer_filled = buffer_bytes;
}

void pull_mix(std::int16_t* out, int frames)
{
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    int wanted = frames * bytes_per_frame();
    while (wanted > 0) {
        if (buffer_read == buffer_filled)
            mix_next_buffer();
        const int n = wanted < buffer_filled - buffer_read ? wanted : buffer_filled - buffer_read;
        std::memcpy(to, buffer.data() + buffer_read, std::size_t(n));
        to += n;
        buffer_read += n;
        wanted -= n;
    }
}
