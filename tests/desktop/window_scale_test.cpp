// SPDX-License-Identifier: MIT
// The launcher's scale for screens the Xvfb tests do not try: the largest
// whole factor whose 240 x N lines fit within 80 % of the screen's height.
#include "window_scale.h"

#include <gtest/gtest.h>

#include <array>

TEST(WindowScale, LargestWholeFactorWithinFourFifthsOfTheHeight)
{
    struct Case {
        int screen_lines, scale;
    };
    constexpr std::array<Case, 9> cases = {{
        {2160, 7}, // 1680 lines of 1728
        {1600, 5},
        {1440, 4},
        {1200, 4}, // exactly 960: the limit itself fits
        {1199, 3},
        {1080, 3},
        {768, 2},
        {480, 1}, // 384 lines would not fit twice
        {200, 1}, // a screen smaller than the window still gets it unscaled
    }};
    for (const Case& c : cases)
        EXPECT_EQ(window_scale(c.screen_lines), c.scale) << c.screen_lines << " lines";
}

TEST(WindowScale, TheLauncherAlsoKeepsTheWindowWithinTheScreensWidth)
{
    struct Case {
        int screen_w, screen_h, scale;
    };
    constexpr std::array<Case, 5> cases = {{
        {1920, 1080, 3}, // the height decides on a wide screen
        {1080, 1920, 3}, // an upright one: 6 by its height, 3 across
        {2160, 3840, 6},
        {900, 1600, 2},
        {300, 1080, 1}, // narrower than the window still gets it unscaled
    }};
    for (const Case& c : cases)
        EXPECT_EQ(launcher_scale(c.screen_w, c.screen_h), c.scale)
            << c.screen_w << " x " << c.screen_h;
}
