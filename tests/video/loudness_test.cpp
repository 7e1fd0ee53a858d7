// SPDX-License-Identifier: MIT
// The sound's level: the meter reads a known tone as BS.1770 defines it, the
// upload gain keeps to both the loudness and the peak, and the tool's MP4,
// decoded and measured, plays at the upload level with the mixer's dynamics.
#include "fade.h"
#include "loudness.h"
#include "media.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// A sine on both channels, `level` of full scale, as 16-bit samples.
std::vector<std::int16_t> stereo_sine(double hz, double level, int rate, double seconds)
{
    std::vector<std::int16_t> s(std::size_t(rate * seconds) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const double v = level * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
        s[2 * i] = s[2 * i + 1] = std::int16_t(std::lround(v * 32767));
    }
    return s;
}

Loudness measure(const std::vector<std::int16_t>& s, int rate)
{
    LoudnessMeter m;
    EXPECT_TRUE(open_meter(m, 2, rate));
    EXPECT_TRUE(add_to_meter(m, s.data(), int(s.size() / 2)));
    const Loudness l = read_meter(m);
    close_meter(m);
    return l;
}

} // namespace

// A 1 kHz sine at -20 dBFS on both channels reads -20 LUFS within the
// K-filter's 0.1 dB at 1 kHz; its peak is the sine's own; a steady tone has
// no loudness range. Quarter level is 12 dB down, at the mixer's rate too.
TEST(LoudnessMeter, ReadsAToneAsTheStandardDoes)
{
    for (const int rate : {48000, mix_rate}) {
        SCOPED_TRACE(rate);
        const Loudness l = measure(stereo_sine(1000, 0.1, rate, 10), rate);
        EXPECT_NEAR(l.integrated, -20.0, 0.15);
        EXPECT_NEAR(l.true_peak, -20.0, 0.2);
        EXPECT_NEAR(l.range, 0.0, 0.1);
        const Loudness quarter = measure(stereo_sine(1000, 0.025, rate, 10), rate);
        EXPECT_NEAR(l.integrated - quarter.integrated, 12.04, 0.1);
    }
    const Loudness silence = measure(std::vector<std::int16_t>(48000 * 2, 0), 48000);
    EXPECT_FALSE(std::isfinite(silence.integrated));
}

TEST(UploadGain, TheLoudnessOrThePeakWhicheverAllowsLess)
{
    const struct {
        const char* name;
        Loudness measured;
        double gain;
    } cases[] = {
        {"quiet with room above: the whole way", {-24, -12, 8}, 10},
        {"loud already: turned down", {-10, -0.5, 8}, -4},
        {"the peak would pass the ceiling: short of the level",
         {-20.3, -4.4, 11},
         upload_true_peak - encoder_peak_room + 4.4},
        {"silence: none", {-HUGE_VAL, -HUGE_VAL, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double gain = upload_gain(c.measured);
        EXPECT_NEAR(gain, c.gain, 1e-9);
        if (std::isfinite(c.measured.true_peak))
            EXPECT_LE(c.measured.true_peak + gain, upload_true_peak - encoder_peak_room + 1e-9);
        if (std::isfinite(c.measured.integrated))
            EXPECT_LE(c.measured.integrated + gain, upload_loudness + 1e-9);
    }
}

// What --loudness prints of a file, read back; false when the line is not there.
bool read_loudness_line(const std::string& output, const std::string& file, Loudness& l)
{
    const std::string format =
        file + ": %lf LUFS integrated, true peak %lf dBTP, loudness range %lf LU";
    return std::sscanf(output.c_str(), format.c_str(), &l.integrated, &l.true_peak, &l.range) == 3;
}

// 40 s of the intro as an MP4, its AAC decoded and measured: at the upload
// level within half a LU, the true peak under the ceiling after the encoder,
// the loudness range the mixer's own (one gain, no squeezing), and the comment
// saying so. The mixer's side is its own sound, faded as the tool fades it.
// The tool's --loudness reads the file as this test does.
TEST(VideoLoudness, PlaysAtTheUploadLevelWithTheMixersDynamics)
{
    constexpr int frames = 1000;
    constexpr int samples = mix_rate / frames_per_second;
    const std::string folder = scratch_folder("loudness");
    const std::string file = folder + "/loud.mp4";
    const ToolRun run = run_tool(
        TAVOLIN_BUILD_DIR, {"--size", "960x720", "--frames", std::to_string(frames), "-o", file});
    ASSERT_EQ(run.status, 0) << run.errors;

    LoudnessMeter meter;
    ASSERT_TRUE(open_meter(meter, 2, 48000));
    MediaInfo info;
    std::vector<float> both;
    bool fed = true;
    ASSERT_TRUE(decode_file(file, info, [&](int stream, const AVFrame* f) {
        if (stream != 1 || f->format != AV_SAMPLE_FMT_FLTP) {
            fed = fed && stream != 1;
            return;
        }
        both.resize(std::size_t(f->nb_samples) * 2);
        for (int i = 0; i < f->nb_samples; ++i)
            for (int c = 0; c < 2; ++c)
                both[std::size_t(2 * i + c)] = reinterpret_cast<const float*>(f->data[c])[i];
        fed = fed && add_to_meter(meter, both.data(), f->nb_samples);
    }));
    ASSERT_TRUE(fed) << "the AAC decodes to 32-bit float planes";
    const Loudness mp4 = read_meter(meter);
    close_meter(meter);

    std::vector<std::int16_t> mix;
    std::string why;
    ASSERT_TRUE(mixer_reference(frames * samples, mix, why)) << why;
    for (int k = 0; k < frames; ++k)
        fade_sound_end(mix.data() + std::size_t(k) * samples * 2, samples, k, frames);
    const Loudness mixer = measure(mix, mix_rate);

    EXPECT_NEAR(mp4.integrated, upload_loudness, 0.5) << "mixer " << mixer.integrated;
    EXPECT_LE(mp4.true_peak, upload_true_peak) << "mixer " << mixer.true_peak;
    EXPECT_NEAR(mp4.range, mixer.range, 1.0);
    EXPECT_NEAR(mp4.integrated - mixer.integrated, upload_gain(mixer), 0.15)
        << "the gain the tool took is the one the mixer's sound calls for";
    EXPECT_NE(info.comment.find("LUFS"), std::string::npos) << info.comment;
    EXPECT_NE(info.comment.find("dBTP"), std::string::npos) << info.comment;

    const ToolRun check = run_tool(TAVOLIN_BUILD_DIR, {"--loudness", file});
    EXPECT_EQ(check.status, 0) << check.errors;
    Loudness said;
    ASSERT_TRUE(read_loudness_line(check.output, file, said)) << check.output;
    EXPECT_NEAR(said.integrated, mp4.integrated, 0.051);
    EXPECT_NEAR(said.true_peak, mp4.true_peak, 0.051);
    EXPECT_NEAR(said.range, mp4.range, 0.051);
}

// The lossless file keeps the mixer's level, which --loudness reports as off
// the upload level, and its comment says it is the mixer's.
TEST(VideoLoudness, LosslessKeepsTheMixersLevelAndSaysSo)
{
    const std::string folder = scratch_folder("loudness-lossless");
    const std::string file = folder + "/quiet.mkv";
    const ToolRun run = run_tool(
        TAVOLIN_BUILD_DIR, {"--lossless", "--size", "960x720", "--frames", "100", "-o", file});
    ASSERT_EQ(run.status, 0) << run.errors;
    MediaInfo info;
    ASSERT_TRUE(decode_file(file, info, [](int, const AVFrame*) {}));
    EXPECT_NE(info.comment.find("as the mixer made it"), std::string::npos) << info.comment;

    const ToolRun check = run_tool(TAVOLIN_BUILD_DIR, {"--loudness", file});
    EXPECT_EQ(check.status, 1) << check.errors;
    Loudness said;
    ASSERT_TRUE(read_loudness_line(check.output, file, said)) << check.output;
    EXPECT_LT(said.integrated, upload_loudness - 3);
    EXPECT_NE(check.errors.find("is not at the upload level"), std::string::npos) << check.errors;
}
