// SPDX-License-Identifier: MIT
// libebur128 behind the meter of loudness.h, and the upload gain.
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

// Feeds interleaved sound into a libebur128 state and reads its levels back, in the order open,
// add, read, close. The last function needs no meter: it turns levels already read into one gain
// in dB.
bool open_meter(LoudnessMeter& m, int channels, int rate)
{
    m.channels = channels;
    m.state = ebur128_init(unsigned(channels), unsigned(rate),
                           EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK
                               | EBUR128_MODE_HISTOGRAM);
    return m.state != nullptr;
}

bool add_to_meter(LoudnessMeter& m, const std::int16_t* samples, int frames)
{
    return ebur128_add_frames_short(m.state, samples, std::size_t(frames)) == EBUR128_SUCCESS;
}

bool add_to_meter(LoudnessMeter& m, const float* samples, int frames)
{
    return ebur128_add_frames_float(m.state, samples, std::size_t(frames)) == EBUR128_SUCCESS;
}

Loudness read_meter(const LoudnessMeter& m)
{
    Loudness l;
    ebur128_loudness_global(m.state, &l.integrated);
    ebur128_loudness_range(m.state, &l.range);
    double peak = 0;
    for (int c = 0; c < m.channels; ++c) {
        double p = 0;
        ebur128_true_peak(m.state, unsigned(c), &p);
        peak = std::max(peak, p);
    }
    // The peak arrives as an amplitude with 1.0 as full scale, so 0.5 becomes about -6.0 dB; zero
    // has no logarithm.
    l.true_peak = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
    return l;
}

void close_meter(LoudnessMeter& m)
{
    if (m.state != nullptr)
        ebur128_destroy(&m.state);
    m.state = nullptr;
}

double upload_gain(const Loudness& m)
{
    if (!std::isfinite(m.integrated) || !std::isfinite(m.true_peak))
        return 0;
    // The smaller allowance wins: for -20 LUFS and a -5 dBTP peak, loudness allows 6 dB but the
    // peak 3.7, so 3.7 is returned.
    return std::min(upload_loudness - m.integrated,
                    upload_true_peak - encoder_peak_room - m.true_peak);
}
