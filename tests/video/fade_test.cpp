// SPDX-License-Identifier: MIT
// The fade at a video's end: the gain by where a frame lies, and an MP4 whose
// sound has faded out by its last frame while the music before plays on.
#include "fade.h"
#include "media.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int samples = mix_rate / frames_per_second; // one frame's sound
constexpr std::int16_t full = 20000;

// One frame of a constant signal through the fade; returns both channels.
std::vector<std::int16_t> faded(int frame, int total)
{
    std::vector<std::int16_t> sound(mix_channels * samples, full);
    sound[1] = -full; // the right channel's first sample, negative
    fade_sound_end(sound.data(), samples, frame, total);
    return sound;
}

} // namespace

TEST(VideoFade, GainFollowsTheFramesPlaceInTheFade)
{
    struct Case {
        const char* name;
        int frame, total;
        int first_at_least, first_at_most; // the first sample, left channel
        int last_at_most;                  // the frame's last sample, either channel
    };
    constexpr int long_video = 6125;
    const Case cases[] = {
        {"first frame of a long video", 0, long_video, full, full, full},
        {"just before the fade", long_video - fade_frames - 1, long_video, full, full, full},
        {"first frame of the fade", long_video - fade_frames, long_video, full - 1, full, full - 1},
        {"halfway", long_video - fade_frames / 2, long_video, full / 5, full / 3, full / 3},
        {"last frame", long_video - 1, long_video, 1, full / 1000, 0},
        {"a video shorter than the fade starts it at once", 0, 10, full - 1, full, full - 1},
        {"and ends it silent", 9, 10, 1, full / 50, 0},
        {"a single frame", 0, 1, full - 1, full, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int16_t> s = faded(c.frame, c.total);
        EXPECT_GE(s[0], c.first_at_least);
        EXPECT_LE(s[0], c.first_at_most);
        EXPECT_EQ(s[1], -s[0]) << "both channels take the same gain";
        EXPECT_LE(std::abs(s[2 * samples - 2]), c.last_at_most);
        EXPECT_LE(std::abs(s[2 * samples - 1]), c.last_at_most);
    }
}

// Frame after frame the gain only falls, with no step at a frame's edge.
TEST(VideoFade, FallsSmoothlyAcrossFrames)
{
    constexpr int total = 100;
    int previous = full;
    int steepest = 0;
    for (int frame = total - fade_frames; frame < total; ++frame) {
        std::vector<std::int16_t> s(2 * samples, full);
        fade_sound_end(s.data(), samples, frame, total);
        for (int i = 0; i < samples; ++i) {
            ASSERT_LE(s[2 * i], previous) << "frame " << frame << ", sample " << i;
            steepest = std::max(steepest, previous - s[2 * i]);
            previous = s[2 * i];
        }
    }
    EXPECT_EQ(previous, 0);
    EXPECT_LE(steepest, 2) << "a jump between two samples clicks";
}

// The tool's MP4: loud before the fade, silent at the end. --lossless keeps
// the mixer's samples, which the lossless tests compare to the last one.
TEST(VideoFade, Mp4EndsInSilence)
{
    constexpr int frames = 150;
    const std::string folder = scratch_folder("fade");
    const std::string file = folder + "/fade.mp4";
    const ToolRun run =
        run_tool(TAVOLIN_BUILD_DIR, {"--frames", std::to_string(frames), "-o", file});
    ASSERT_EQ(run.status, 0) << run.errors;

    std::vector<float> left;
    MediaInfo info;
    ASSERT_TRUE(decode_file(file, info, [&](int stream, const AVFrame* f) {
        if (stream == 1) {
            const auto* plane = reinterpret_cast<const float*>(f->data[0]);
            left.insert(left.end(), plane, plane + f->nb_samples);
        }
    }));
    constexpr int rate = 48000;
    ASSERT_GE(left.size(),
              std::size_t(frames / frames_per_second * rate) - rate / frames_per_second);
    const auto loudest = [&](std::size_t from, std::size_t to) {
        float m = 0;
        for (std::size_t i = from; i < to && i < left.size(); ++i)
            m = std::max(m, std::abs(left[i]));
        return m;
    };
    const std::size_t fade_start =
        left.size() - std::size_t(fade_frames) * rate / frames_per_second;
    EXPECT_GT(loudest(fade_start - rate, fade_start), 0.05f) << "the music plays before the fade";
    EXPECT_LT(loudest(left.size() - rate / frames_per_second, left.size()), 0.002f)
        << "the last frame is silent";
}
