// SPDX-License-Identifier: MIT
// The mixer's sound, pulled on the render thread instead of played: the tool
// stands in for SDL's audio device, so SDL_mixer's own mixing callback fills
// the buffers, one device buffer at a time, exactly when a frame needs them.
#pragma once

#include <cstdint>

// True once Mix_OpenAudio has opened the stand-in device (rather than a real
// one), with the format it asked for.
bool mixer_device_open();
int mixer_device_rate();
int mixer_device_channels();
bool mixer_device_is_s16();
// Next `frames` sample frames of the mix, interleaved, in the device format.
void pull_mix(std::int16_t* out, int frames);
