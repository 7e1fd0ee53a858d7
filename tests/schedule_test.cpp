// SPDX-License-Identifier: MIT
// The frame schedule: stamps every third frame, the slide show from
// first_slide_frame, frames_per_slide frames a slide, the text's pitch and life on the strip, and a
// long run over two passes of the text and a whole slide cycle.
#include "data/scroll_text.h"
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "schedule.h"
#include "support/fixtures.h"
#include "support/media_spy.h"

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr int heart = 3;

struct Schedule : IntroTest {
    void SetUp() override
    {
        IntroTest::SetUp();
        spy_log.clear();
    }
    int slide_index(SDL_Surface* p) const
    {
        for (int i = 0; i < slide_count; ++i)
            if (s.slide_images[i] == p)
                return i;
        return -1;
    }
    // The slide a frame drew as (index, alpha), or (-1, -1) for none.
    std::pair<int, int> compose_and_see_slide()
    {
        spy_log.clear();
        compose_frame(s);
        std::pair<int, int> seen = {-1, -1};
        for (const SpyEntry& e : spy_calls(SpyCall::blit))
            if (e.surface != s.background_image) {
                EXPECT_EQ(seen.first, -1) << "two slides in one frame";
                EXPECT_EQ(e.args[1], slide_x);
                EXPECT_EQ(e.args[2], slide_y);
                seen = {slide_index(e.surface), int(e.args[0])};
            }
        return seen;
    }
};

bool strip_is_empty(const IntroState& s)
{
    for (int sl = 0; sl <= last_shown_slice; ++sl)
        for (int v : s.scroller.scroll_grid[sl])
            if (v != 0)
                return false;
    return true;
}

} // namespace

TEST_F(Schedule, StampsOnEveryThirdFrameFromTheFirst)
{
    for (int frame = 0; frame < 60; ++frame) {
        const std::size_t before = s.scroller.text_cursor;
        compose_frame(s);
        EXPECT_EQ(s.frame_phase, start_phase + phase_step * (frame + 1));
        EXPECT_EQ(s.scroller.text_cursor - before, frame % 3 == 0 ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(spy_calls(SpyCall::blit).front().surface, s.background_image);
    }
    EXPECT_TRUE(strip_is_empty(s)) << "the lead-in blanks keep the strip empty";
}

TEST_F(Schedule, SlidesFadeInAndOutInTurn)
{
    // The landmarks: the show's start, each fade's peak and end, the next
    // slide, and the first slide again after a whole round.
    constexpr int f0 = first_slide_frame, per = frames_per_slide, peak = fade_peak;
    constexpr int round = slide_cycle_frames, last = slide_count - 1;
    const std::map<int, std::pair<int, int>> expected = {
        {0, {-1, -1}},
        {f0 - 1, {-1, -1}},
        {f0, {0, 1}},
        {f0 + 1, {0, 2}},
        {f0 + peak - 1, {0, peak}},
        {f0 + peak, {0, peak - 1}},
        {f0 + per - 1, {0, 0}},
        {f0 + per, {1, 1}},
        {f0 + per + peak - 1, {1, peak}},
        {f0 + 2 * per - 1, {1, 0}},
        {f0 + 2 * per, {2, 1}},
        {f0 + round - 1, {last, 0}},
        {f0 + round, {0, 1}},
        {f0 + round + peak - 1, {0, peak}},
    };
    for (int frame = 0; frame <= expected.rbegin()->first; ++frame) {
        const auto seen = compose_and_see_slide();
        if (frame >= first_slide_frame) {
            // Every frame of the show draws exactly one slide at its scheduled alpha.
            const int in_slide = (frame - first_slide_frame) % frames_per_slide;
            EXPECT_EQ(seen.first, (frame - first_slide_frame) / frames_per_slide % slide_count)
                << "frame " << frame;
            EXPECT_EQ(seen.second,
                      in_slide < fade_peak ? in_slide + 1 : frames_per_slide - 1 - in_slide)
                << "frame " << frame;
        }
        if (auto it = expected.find(frame); it != expected.end())
            EXPECT_EQ(seen, it->second) << "frame " << frame;
    }
}

TEST_F(Schedule, CharactersStandNineSlicesApart)
{
    s.scroller.text_cursor = std::size_t(text_index_of(heart));
    ASSERT_EQ(scroll_text[s.scroller.text_cursor + 3], heart)
        << "the message has four hearts in a row";
    for (int frame = 0; frame < 12; ++frame)
        compose_frame(s);
    // Four stamps on frames 0, 3, 6 and 9, moved 12, 9, 6 and 3 times.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(grid_art(s.scroller, 153 + 9 * k, 7), heart_art) << "heart " << k;
        EXPECT_EQ(grid_art(s.scroller, 160 + 9 * k, 2), blank_art(2)) << "gap after heart " << k;
    }
}

// From its stamp frame until its bit-1 column has passed slice 0.
TEST_F(Schedule, ACharacterIsSeenForSixtyFiveFrames)
{
    const std::size_t at_heart = std::size_t(text_index_of(heart));
    int seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 3 == 0) {
            s.scroller.text_cursor = frame == 0 ? at_heart : 0; // then only lead-in blanks
            stamp_glyph(s.scroller);
        }
        scroll_and_draw(s.scroller, s.frame_phase);
        seen += !strip_is_empty(s);
    }
    EXPECT_EQ(seen, 65);
}

// Two passes of the text and a whole slide cycle: the layers change the
// background only where they may, the text wraps at its terminator and the
// slides come round again.
TEST_F(Schedule, LongRunKeepsEveryLayerInItsPlace)
{
    // A pass stamps every character and then the terminator.
    constexpr int pass = scroll_step * int(scroll_text_length + 1);
    constexpr int frames = 2 * pass + 300;
    SDL_Surface* plain = make_screen();
    SDL_UpperBlit(s.background_image, nullptr, plain, nullptr);
    const auto* bg = static_cast<const Uint16*>(plain->pixels);
    const auto* px = static_cast<const Uint16*>(surface->pixels);

    std::vector<int> wraps, slide_order;
    int stray = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const std::size_t before = s.scroller.text_cursor;
        const auto slide = compose_and_see_slide();
        if (before != 0 && s.scroller.text_cursor == 0)
            wraps.push_back(frame);
        if (slide.first >= 0 && (slide_order.empty() || slide_order.back() != slide.first))
            slide_order.push_back(slide.first);

        for (int y = 0; y < window_height; ++y)
            for (int x = 0; x < window_width; ++x) {
                if (px[y * window_width + x] == bg[y * window_width + x])
                    continue;
                const bool letter = x >= 150 && y >= 91 && y <= 175;
                const bool shadow = x >= 170 && y >= 121 && y <= 205;
                const bool in_slide = frame >= first_slide_frame && x >= slide_x
                                   && x < slide_x + slide_width && y >= slide_y
                                   && y < slide_y + slide_height;
                stray += !(letter || shadow || in_slide);
            }
    }
    EXPECT_EQ(stray, 0) << "pixels changed outside the strip and the slide";
    EXPECT_EQ(wraps, (std::vector<int>{pass - scroll_step, 2 * pass - scroll_step}))
        << "the terminator is the last stamp of each pass";
    ASSERT_GE(slide_order.size(), 17u);
    for (std::size_t i = 0; i < slide_order.size(); ++i)
        EXPECT_EQ(slide_order[i], int(i % 16));
    EXPECT_GT(s.scroller.text_cursor, 0u);
    SDL_FreeSurface(plain);
}
