// SPDX-License-Identifier: MIT
// A long run in-process on the dummy video driver: 100,000 frames, more than
// sixteen passes of the text and twelve cycles of the slides, with memory flat
// and both effects exactly where their schedules put them.
#include "draw/pixel.h"
#include "support/real_program.h"

#include "data/scroll_text.h"
#include "schedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Fade {
    int alpha, step, turns;
};

// The slide show after `steps` steps from alpha 1 rising: fade_peak steps up,
// fade_peak down, two turns a slide.
Fade fade_after(long steps)
{
    const long p = steps % frames_per_slide;
    const int turns = int(2 * (steps / frames_per_slide) + (p >= fade_peak ? 1 : 0));
    if (p < fade_peak)
        return {int(1 + p), 1, turns};
    return {int(frames_per_slide - 1 - p), -1, turns};
}

TEST(Soak, HundredThousandFramesStayFlatAndOnSchedule)
{
    constexpr long frames = 100'000;
    constexpr long measure_from = 10'000;

    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);

    IntroState s;
    ASSERT_TRUE(load_pictures(s));
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    attach_screen(window);
    reset_effects(s);

    long rss_at_start = 0;
    for (long frame = 0; frame < frames; ++frame) {
        if (frame == measure_from)
            rss_at_start = resident_kib();
        run_frame(s);
        ASSERT_TRUE(s.running) << "stopped at frame " << frame;
    }
    const long rss_at_end = resident_kib();
    RecordProperty("rss_kib_at_10000", int(rss_at_start));
    RecordProperty("rss_kib_at_end", int(rss_at_end));
    EXPECT_LT(rss_at_end - rss_at_start, 1024)
        << "resident memory grew from " << rss_at_start << " KiB to " << rss_at_end << " KiB";

    // Stamps on frames 0, 3, 6, ...; one pass is the text and its terminator.
    const long stamps = (frames + 2) / 3;
    const long pass = long(std::strlen(scroll_text.data())) + 1;
    EXPECT_GE(stamps / pass, 16) << "the run should cover more than sixteen passes";
    EXPECT_EQ(long(s.scroller.text_cursor), stamps % pass);

    const long steps = frames - first_slide_frame;
    const Fade want = fade_after(steps);
    EXPECT_EQ(s.slideshow.fade_alpha, want.alpha);
    EXPECT_EQ(s.slideshow.fade_step, want.step);
    EXPECT_EQ(s.slideshow.fade_turns, want.turns);
    EXPECT_GE(want.turns / 2 / slide_count, 12);

    // The last frame shows slide (turns / 2) % 16 at the alpha before the last
    // step; its middle lies clear of the scroller.
    const Fade shown = fade_after(steps - 1);
    const int slide = (shown.turns / 2) % slide_count;
    const int x = 70, y = 155;
    const auto bg = background_colour(x, y);
    const auto fg = slide_colour(slide);
    const std::uint16_t got = pixel_at(window, x, y);
    const int got_channels[3] = {got >> 11, (got >> 5) & 0x3f, got & 0x1f};
    const int loss[3] = {3, 2, 3};
    for (int c = 0; c < 3; ++c) {
        const int d8 = (bg[c] >> loss[c]) << loss[c];
        const int blended = d8 + (int(fg[c]) - d8) * shown.alpha / 255;
        EXPECT_NEAR(got_channels[c], blended >> loss[c], 1)
            << "channel " << c << " of slide " << slide << " at alpha " << shown.alpha;
    }

    shut_down(s);
    ASSERT_EQ(chdir(old_cwd), 0);
}

} // namespace
