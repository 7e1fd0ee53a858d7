// SPDX-License-Identifier: MIT
// The fade at a video's end (fade.h).
#include "fade.h"

#include <algorithm>

void fade_sound_end(std::int16_t* sound, int samples, int frame, int total)
{
    const int fade = std::min(fade_frames, total);
    if (frame < total - fade || samples <= 0)
        return;
    // Sample frames from this one to the last, and in the whole fade; the gain
    // falls as the square of what is left, which the ear hears as an even fade
    // rather than one that hangs and then drops.
    const long long length = (long long)fade * samples - 1;
    long long left = (long long)(total - frame) * samples - 1;
    for (int i = 0; i < samples; ++i, --left) {
        const double t = length > 0 ? double(left) / double(length) : 0.0;
        const double gain = t * t;
        for (int c = 0; c < mix_channels; ++c) {
            std::int16_t& v = sound[mix_channels * i + c];
            v = std::int16_t(double(v) * gain);
        }
    }
}
