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
