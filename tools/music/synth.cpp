// SPDX-License-Identifier: MIT
// Instrument synthesis for the soundtrack. Tonal voices are additive: every
// harmonic is an exact whole number of cycles in the loop, so loops are
// seamless by construction, and harmonics above a fixed ceiling are never
// generated, so high notes do not alias. One sample per octave keeps both the
// brightness and the baked-in time envelopes alike across the range. Drums are
// rendered in the time domain from a fixed-seed noise generator and kept below
// the 22,050 Hz mix's reach (band_limit), so they do not alias either.
//
// Index
//   Tuning and helpers   note_hz, Rng, Biquad
//   Tonal voices         ToneRecipe, render_tone, lead/arp/pad/bass/bell
//   Drums                band_limit, kick, snare, metal, clap, riser
//   Voice table          voices, synth_voice_names, synth_voice
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

//-----------------------------------------------------------------------------
// Tuning
//-----------------------------------------------------------------------------

constexpr double pi = 3.14159265358979323846;

// With XM's linear table, a sample whose period is P = 32 * 2^k frames and whose
// relative note is 12k sounds at the written pitch. Every octave's sample gets
// the period that makes its C play at 33,452 frames per second.
constexpr double octave_c_rate = 8363.0 * 4.0;
// Baked-in envelopes are laid out at the rate of the octave's middle note.
const double mid_rate = octave_c_rate * std::sqrt(2.0);
// No harmonic above this at the top note of a sample's octave.
constexpr double ceiling_hz = 9000.0;
// Every instrument is normalised to this peak, leaving a little headroom for
// the players' interpolation.
constexpr double peak_level = 30000.0;

double note_hz(int note) // XM note 1..96, C-4 = 49
{
    return 8363.0 / 32.0 * std::pow(2.0, (note - 49) / 12.0);
}

// xorshift32: the only source of noise, seeded per instrument.
struct Rng {
    std::uint32_t state;
    double next() // -1 .. 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

// RBJ cookbook biquad; enough for the drums' high- and band-pass.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Biquad highpass(double hz, double q, double rate)
{
    double w = 2 * pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 + c) / 2 / a0;
    f.b1 = -(1 + c) / a0;
    f.b2 = (1 + c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad bandpass(double hz, double q, double rate)
{
    double w = 2 * pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad lowpass_filter(double hz, double q, double rate)
{
    double w = 2 * pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = (1 - c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

// New coefficients for a running filter, its memory kept: a sweep.
void retune(Biquad& f, const Biquad& to)
{
    f.b0 = to.b0;
    f.b1 = to.b1;
    f.b2 = to.b2;
    f.a1 = to.a1;
    f.a2 = to.a2;
}

// The intro mixes at 22,050 Hz. A drum keeps nothing above this ceiling, so
// nothing folds back below 11 kHz when the player resamples it: sixteen poles
// of Butterworth low-pass put 11 kHz about 36 dB down.
constexpr double drum_ceiling_hz = 8500.0;

void band_limit(std::vector<double>& s)
{
    constexpr double q[] = {0.5098, 0.6013, 0.9000, 2.5629}; // eighth-order Butterworth
    for (int pass = 0; pass < 2; ++pass)
        for (double qk : q) {
            Biquad f = lowpass_filter(drum_ceiling_hz, qk, octave_c_rate);
            for (double& v : s)
                v = f.run(v);
        }
}

// Scales every sample of an instrument by one factor so its loudest frame
// reaches peak_level, and rounds to 16 bits.
void normalise(SynthInstrument& inst, const std::vector<std::vector<double>>& raw)
{
    double peak = 1e-9;
    for (const auto& s : raw)
        for (double v : s)
            peak = std::max(peak, std::fabs(v));
    for (std::size_t i = 0; i < raw.size(); ++i) {
        auto& out = inst.samples[i].frames;
        out.resize(raw[i].size());
        for (std::size_t j = 0; j < raw[i].size(); ++j)
            out[j] = static_cast<std::int16_t>(std::lround(raw[i][j] * peak_level / peak));
    }
}

//-----------------------------------------------------------------------------
// Tonal voices
//-----------------------------------------------------------------------------

// Amplitude of harmonic k (1-based) of oscillator osc, whose frequency is hz,
// t seconds into the note. Phase of harmonic k in radians.
using AmplitudeFn = double (*)(int osc, int k, double hz, double t);
using PhaseFn = double (*)(int k);

struct ToneRecipe {
    const char* name;
    AmplitudeFn amplitude;
    PhaseFn phase;
    int oscillators;       // 1..3
    int detune[3];         // extra cycles per loop for each oscillator
    int loop_cycles;       // cycles of an undetuned oscillator in the loop
    double settle_seconds; // how long the timbre moves before the loop
    int low_octave, high_octave;
};

double sine_phase(int)
{
    return 0.0;
}
// Schroeder's phases spread a harmonic series' energy evenly over the period:
// the same sound with a much lower peak, so a lead can be louder in the mix.
double spread_phase(int k)
{
    return pi * k * (k - 1) / 24.0;
}

double lowpass(double hz, double cutoff, int order)
{
    return 1.0 / (1.0 + std::pow(hz / cutoff, order));
}

void render_tone(const ToneRecipe& recipe, SynthInstrument& inst)
{
    std::vector<std::vector<double>> raw;
    for (int octave = recipe.low_octave; octave <= recipe.high_octave; ++octave) {
        int period = static_cast<int>(std::ldexp(32.0, 6 - octave));
        int top_note = 1 + 12 * octave + 11;
        int harmonics = std::min(period / 2 - 1, static_cast<int>(ceiling_hz / note_hz(top_note)));
        double mid_hz = note_hz(1 + 12 * octave + 6);
        int loop = period * recipe.loop_cycles;
        int settle = static_cast<int>(recipe.settle_seconds * mid_rate);
        std::vector<double> s(settle + loop, 0.0);

        std::vector<double> amp(harmonics + 1);
        for (int osc = 0; osc < recipe.oscillators; ++osc) {
            double cycles = recipe.loop_cycles + recipe.detune[osc];
            double osc_phase = osc * 2.1; // oscillators must not start in step
            double ratio = cycles / recipe.loop_cycles;
            for (int i = 0; i < settle + loop; ++i) {
                if (i <= settle) {
                    double t = i / mid_rate;
                    for (int k = 1; k <= harmonics; ++k)
                        amp[k] = recipe.amplitude(osc, k, k * mid_hz * ratio, t);
                }
                double x = 2 * pi * cycles * i / loop;
                double v = 0;
                for (int k = 1; k <= harmonics; ++k)
                    if (amp[k] != 0.0)
                        v += amp[k] * std::sin(k * (x + osc_phase) + recipe.phase(k));
                s[i] += v;
            }
        }
        SynthSample out;
        out.name = std::string(recipe.name) + " o" + std::to_string(octave);
        out.loop_start = settle;
        out.loop_length = loop;
        out.relative_note = 12 * (6 - octave);
        inst.samples.push_back(out);
        raw.push_back(std::move(s));
    }
    for (int n = 0; n < 96; ++n) {
        int octave = std::clamp(n / 12, recipe.low_octave, recipe.high_octave);
        inst.keymap[n] = static_cast<std::uint8_t>(octave - recipe.low_octave);
    }
    normalise(inst, raw);
}

// Lead: a 30 % pulse and a saw a few cents apart, softly rounded off.
double lead_amp(int osc, int k, double hz, double)
{
    double a = osc == 0 ? std::fabs(std::sin(pi * k * 0.3)) / k : 0.6 / k;
    return a * lowpass(hz, 3800, 2);
}

// Arpeggio: a hollow square, bright; its pluck comes from the envelope.
double arp_amp(int, int k, double hz, double)
{
    return (k % 2 ? 1.0 / k : 0.08 / k) * lowpass(hz, 6000, 2);
}

// Pad: three detuned saws behind a dark, steep low-pass.
double pad_amp(int osc, int k, double hz, double)
{
    return (osc == 1 ? 1.0 : 0.8) / k * lowpass(hz, 1300, 4);
}

// Bass: a saw whose resonant low-pass closes within a tenth of a second, over
// a strengthened fundamental that carries it on small speakers.
double bass_amp(int, int k, double hz, double t)
{
    double cutoff = 260 + 2600 * std::exp(-t / 0.06);
    double bump = 1 + 1.8 * std::exp(-std::pow((hz - cutoff) / (0.35 * cutoff), 2));
    double a = 1.0 / k * lowpass(hz, cutoff, 4) * bump;
    return k == 1 ? a + 0.7 : a;
}

// Bell: a few harmonics, the higher ones dying first, over a long fundamental.
double bell_amp(int, int k, double, double t)
{
    constexpr double level[] = {1.0, 0.5, 0.35, 0.5, 0.12, 0.25, 0.06, 0.12};
    if (k > 8)
        return 0;
    double tau = 1.6 / std::pow(k, 1.3);
    return level[k - 1] * std::exp(-t / tau);
}

constexpr ToneRecipe lead_tone = {"lead", lead_amp, spread_phase, 2, {0, 1, 0}, 128, 0.0, 3, 6};
constexpr ToneRecipe arp_tone = {"arp", arp_amp, sine_phase, 1, {0, 0, 0}, 1, 0.0, 3, 6};
constexpr ToneRecipe pad_tone = {"pad", pad_amp, sine_phase, 3, {-1, 0, 1}, 128, 0.0, 2, 5};
constexpr ToneRecipe bass_tone = {"bass", bass_amp, sine_phase, 1, {0, 0, 0}, 1, 0.3, 1, 3};
constexpr ToneRecipe bell_tone = {"bell", bell_amp, sine_phase, 1, {0, 0, 0}, 1, 0.9, 3, 6};

//-----------------------------------------------------------------------------
// Drums
//-----------------------------------------------------------------------------

// A drum is one unlooped sample played at C-4, where it runs at octave_c_rate.
void one_shot(SynthInstrument& inst, const char* name, std::vector<double> s)
{
    // A short fade keeps the end click-free; the last frame must be 0.
    std::size_t fade = std::min<std::size_t>(s.size(), 200);
    for (std::size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
    SynthSample out;
    out.name = name;
    out.relative_note = 24;
    inst.samples.push_back(out);
    normalise(inst, {s});
}

std::vector<double> kick()
{
    Rng rng{0x6b69636bu};
    int n = static_cast<int>(0.42 * octave_c_rate);
    std::vector<double> s(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / octave_c_rate;
        double hz = 46 + 130 * std::exp(-t / 0.03) + 300 * std::exp(-t / 0.004);
        phase += 2 * pi * hz / octave_c_rate;
        double v = std::sin(phase) * std::exp(-t / 0.22);
        if (t < 0.002)
            v += 0.4 * rng.next() * (1 - t / 0.002);
        s[i] = std::tanh(1.6 * v);
    }
    band_limit(s);
    return s;
}

std::vector<double> snare()
{
    Rng rng{0x736e6172u};
    int n = static_cast<int>(0.32 * octave_c_rate);
    std::vector<double> s(n);
    Biquad hp = highpass(900, 0.7, octave_c_rate);
    Biquad bp = bandpass(4500, 0.8, octave_c_rate);
    for (int i = 0; i < n; ++i) {
        double t = i / octave_c_rate;
        double tone = 0.7 * std::sin(2 * pi * 185 * t) * std::exp(-t / 0.045)
                    + 0.35 * std::sin(2 * pi * 330 * t) * std::exp(-t / 0.025);
        double noise = rng.next();
        double rattle = (hp.run(noise) + 0.8 * bp.run(noise)) * std::exp(-t / 0.085);
        s[i] = std::tanh(1.3 * (tone + 0.9 * rattle));
    }
    band_limit(s);
    return s;
}

// A square wave built from its odd harmonics below the drum ceiling.
double soft_square(double hz, double t)
{
    double v = 0;
    for (int k = 1; k * hz < drum_ceiling_hz; k += 2)
        v += std::sin(2 * pi * k * hz * t) / k;
    return v * 4 / pi;
}

// Six detuned squares, as the old drum machines did, plus noise, high-passed
// at cutoff and kept below the drum ceiling: the metal sits between the two.
struct Metal {
    std::uint32_t seed;
    double seconds, decay, cutoff;
    double ring; // share of the squares against the noise
};

std::vector<double> metal(const Metal& m)
{
    constexpr double freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Rng rng{m.seed};
    int n = static_cast<int>(m.seconds * octave_c_rate);
    std::vector<double> s(n);
    Biquad hp1 = highpass(m.cutoff, 0.9, octave_c_rate);
    Biquad hp2 = highpass(m.cutoff, 0.9, octave_c_rate);
    for (int i = 0; i < n; ++i) {
        double t = i / octave_c_rate;
        double sq = 0;
        for (double f : freqs)
            sq += soft_square(f * 1.7, t);
        double v = m.ring * sq / 6 + (1 - m.ring) * rng.next();
        s[i] = hp2.run(hp1.run(v)) * std::exp(-t / m.decay) * std::min(1.0, t / 0.0005);
    }
    band_limit(s);
    return s;
}

// A hand clap: three quick bursts of band-passed noise, then a short tail.
std::vector<double> clap()
{
    Rng rng{0x636c6170u};
    int n = static_cast<int>(0.3 * octave_c_rate);
    std::vector<double> s(n);
    Biquad bp = bandpass(1300, 1.1, octave_c_rate);
    Biquad hp = highpass(700, 0.7, octave_c_rate);
    for (int i = 0; i < n; ++i) {
        double t = i / octave_c_rate;
        double burst = t < 0.033 ? std::exp(-std::fmod(t, 0.011) / 0.003) : 0.0;
        double tail = t >= 0.022 ? std::exp(-(t - 0.022) / 0.07) : 0.0;
        s[i] = hp.run(bp.run(rng.next())) * std::max(burst, tail) * 2.2;
    }
    band_limit(s);
    return s;
}

// Noise through a band-pass that sweeps up four octaves over four bars at
// the song's tempo, growing louder: the breakdown's way back in.
std::vector<double> riser(const SongTempo& tempo)
{
    // A bar is 16 rows of `speed` ticks, and an XM tick lasts 2.5 / BPM seconds.
    const double bar_seconds = 16 * tempo.speed * 2.5 / tempo.bpm;
    Rng rng{0x72697365u};
    int n = static_cast<int>(4 * bar_seconds * octave_c_rate);
    std::vector<double> s(n);
    Biquad f;
    for (int i = 0; i < n; ++i) {
        double share = static_cast<double>(i) / n;
        retune(f, bandpass(500 * std::pow(14.0, share), 1.4, octave_c_rate));
        s[i] = f.run(rng.next()) * (0.05 + share * share);
    }
    band_limit(s);
    return s;
}

//-----------------------------------------------------------------------------
// Voice table
//-----------------------------------------------------------------------------

std::vector<double> hat()
{
    return metal({0x68617431u, 0.10, 0.022, 5600, 0.25});
}
std::vector<double> openhat()
{
    return metal({0x68617432u, 0.45, 0.11, 5000, 0.3});
}
std::vector<double> ride()
{
    return metal({0x72696465u, 0.9, 0.3, 3200, 0.7});
}
std::vector<double> crash()
{
    return metal({0x63726173u, 1.8, 0.5, 2800, 0.35});
}

// A voice is a tone recipe, a drum or a drum timed to the song's tempo, and
// the volume envelope it plays with.
struct Voice {
    const char* name;
    const ToneRecipe* tone;
    std::vector<double> (*drum)();
    VolumeEnvelope envelope;
    std::vector<double> (*timed_drum)(const SongTempo&) = nullptr;
};

constexpr Voice voices[] = {
    {"lead", &lead_tone, nullptr, {4, {{{0, 44}, {2, 64}, {14, 50}, {36, 0}}}, 2, 0x300}},
    {"arp", &arp_tone, nullptr, {5, {{{0, 64}, {3, 40}, {9, 18}, {18, 6}, {30, 0}}}, -1, 0}},
    {"pad", &pad_tone, nullptr, {4, {{{0, 0}, {14, 64}, {40, 54}, {90, 0}}}, 2, 0x180}},
    {"bass", &bass_tone, nullptr, {3, {{{0, 64}, {10, 56}, {16, 0}}}, 1, 0x800}},
    {"bell", &bell_tone, nullptr, {4, {{{0, 64}, {16, 44}, {70, 20}, {200, 0}}}, -1, 0}},
    {"kick", nullptr, kick, {}},
    {"snare", nullptr, snare, {}},
    {"hat", nullptr, hat, {}},
    {"openhat", nullptr, openhat, {}},
    {"ride", nullptr, ride, {}},
    {"crash", nullptr, crash, {}},
    {"clap", nullptr, clap, {}},
    {"riser", nullptr, nullptr, {}, riser},
};

} // namespace

const char* synth_voice_names()
{
    // Built from the table once, so a voice added there is named here too.
    static const std::string names = [] {
        std::string s;
        for (const Voice& v : voices)
            s += (s.empty() ? "" : " ") + std::string(v.name);
        return s;
    }();
    return names.c_str();
}

bool synth_voice(const std::string& name, const SongTempo& tempo, SynthInstrument& out)
{
    out = SynthInstrument{};
    for (const Voice& v : voices) {
        if (name != v.name)
            continue;
        if (v.tone)
            render_tone(*v.tone, out);
        else
            one_shot(out, v.name, v.drum ? v.drum() : v.timed_drum(tempo));
        out.envelope = v.envelope;
        return true;
    }
    return false;
}
