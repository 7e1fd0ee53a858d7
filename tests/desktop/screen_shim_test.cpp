// SPDX-License-Identifier: MIT
// The screen shim (packaging/screen): what TAVOLIN2_SCREEN asks for, the
// fullscreen factor, the copy itself, and the preloaded shim on SDL's dummy
// driver - the surface the program draws into stays 320 x 240 while the real
// screen shows exactly its pixels, each an N x N block, centred on black.
// ctest preloads the shim; the real screen is read straight from libSDL.
#include "big_screen.h"
#include "geometry.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

TEST(ScreenRequest, ReadsFullscreenOrAWholeFactor)
{
    struct Case {
        const char* value;
        bool fullscreen;
        int scale;
    };
    constexpr std::array<Case, 10> cases = {{
        {nullptr, false, 1},
        {"", false, 1},
        {"fullscreen", true, 1},
        {"fullscreen2", false, 1},
        {"full", false, 1},
        {"3", false, 3},
        {"64", false, 64},
        {"65", false, 1},          // past any screen
        {"99999999999", false, 1}, // no overflow into a small factor
        {"-2", false, 1},
    }};
    for (const Case& c : cases) {
        const ScreenRequest r = screen_request(c.value);
        EXPECT_EQ(r.fullscreen, c.fullscreen) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(r.scale, c.scale) << (c.value ? c.value : "(unset)");
    }
}

TEST(FullscreenScale, LargestWholeMultipleThatFitsBothWays)
{
    struct Case {
        int w, h, scale;
    };
    constexpr std::array<Case, 7> cases = {{
        {1920, 1080, 4}, // 4.5 down, 6 across
        {3840, 2160, 9},
        {1280, 1024, 4},
        {1280, 720, 3},
        {1080, 1920, 3}, // a portrait screen: the width decides
        {window_width, window_height, 1},
        {300, 200, 1}, // smaller than the picture: never below 1
    }};
    for (const Case& c : cases)
        EXPECT_EQ(fullscreen_scale(c.w, c.h, window_width, window_height), c.scale)
            << c.w << "x" << c.h;
}

// A 4 x 3 picture of distinct 16-bit pixels, blown up into a 14 x 11 area.
TEST(BlowUp, EachPixelBecomesABlockAtItsPlaceAndNothingElseChanges)
{
    std::array<Uint16, 12> picture;
    for (int i = 0; i < 12; ++i)
        picture[i] = Uint16(0x100 + i);
    std::vector<Uint16> screen(14 * 11, 0xdead);
    const PixelArea from{reinterpret_cast<std::uint8_t*>(picture.data()), 4 * 2, 4, 3};
    const PixelArea to{reinterpret_cast<std::uint8_t*>(screen.data()), 14 * 2, 14, 11};
    constexpr int scale = 3, left = 1, top = 1;
    // The middle two pixels of the second row only.
    blow_up(from, 1, 1, 2, 1, to, scale, left, top, 2);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) {
            const int px = (x - left) / scale, py = (y - top) / scale;
            const bool inside = x >= left + scale && x < left + 3 * scale && y >= top + scale
                             && y < top + 2 * scale;
            EXPECT_EQ(screen[y * 14 + x], inside ? picture[py * 4 + px] : 0xdead)
                << "at " << x << ", " << y;
        }
    // The whole picture, and a rectangle reaching past it, clipped.
    blow_up(from, -5, -5, 100, 100, to, scale, left, top, 2);
    for (int y = top; y < top + 9; ++y)
        for (int x = left; x < left + 12; ++x)
            EXPECT_EQ(screen[y * 14 + x], picture[(y - top) / 3 * 4 + (x - left) / 3]);
    EXPECT_EQ(screen[0], 0xdead);
    EXPECT_EQ(screen[10 * 14 + 13], 0xdead);
}

// A place that would push blocks outside the screen leaves those out.
TEST(BlowUp, NeverWritesOutsideTheScreen)
{
    std::array<Uint16, 12> picture{};
    picture.fill(0x1234);
    std::vector<Uint16> screen(10 * 8 + 16, 0xdead); // 16 guard pixels after it
    const PixelArea from{reinterpret_cast<std::uint8_t*>(picture.data()), 8, 4, 3};
    const PixelArea to{reinterpret_cast<std::uint8_t*>(screen.data()), 20, 10, 8};
    blow_up(from, 0, 0, 4, 3, to, 3, -2, 1, 2);
    for (int i = 10 * 8; i < int(screen.size()); ++i)
        EXPECT_EQ(screen[i], 0xdead);
    // Only whole blocks: columns 1 to 9 (source pixels 1 to 3; the first
    // would start at -2), rows 1 to 6 (the third row would end past 8).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(screen[y * 10 + x], x >= 1 && y >= 1 && y <= 6 ? 0x1234 : 0xdead)
                << "at " << x << ", " << y;
}

// Through the preloaded shim, on the dummy driver.
class PreloadedShim : public ::testing::Test {
  protected:
    void SetUp() override
    {
        void* sdl = dlopen("libSDL-1.2.so.0", RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(sdl, nullptr) << "libSDL is not loaded";
        real_video_surface =
            reinterpret_cast<SDL_Surface* (*)()>(dlsym(sdl, "SDL_GetVideoSurface"));
        ASSERT_NE(real_video_surface, nullptr);
        ASSERT_NE(SDL_GetVideoSurface, real_video_surface)
            << "the screen shim is not preloaded (LD_PRELOAD)";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_Quit();
        unsetenv(screen_variable);
    }

    // Fills the program's surface with distinct pixels.
    static void paint(SDL_Surface* s, Uint16 salt)
    {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                pixel(s, x, y) = Uint16(x * 7 + y * 331 + salt);
    }
    static Uint16& pixel(SDL_Surface* s, int x, int y)
    {
        return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    }
    // Pixels of the real screen not showing the picture as `scale` x `scale`
    // blocks at (left, top), or not black around it.
    static int wrong_pixels(SDL_Surface* screen, SDL_Surface* picture, int scale, int left, int top)
    {
        int wrong = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) {
                const int px = (x - left) / scale, py = (y - top) / scale;
                const bool inside = x >= left && y >= top && px < picture->w && py < picture->h;
                wrong += pixel(screen, x, y) != (inside ? pixel(picture, px, py) : 0);
            }
        return wrong;
    }

    SDL_Surface* (*real_video_surface)() = nullptr;
};

TEST_F(PreloadedShim, UnsetItStaysOutOfTheWay)
{
    SDL_Surface* s = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s, real_video_surface());
    EXPECT_EQ(SDL_GetVideoSurface(), s);
}

TEST_F(PreloadedShim, AWindowScaledShowsEveryFlipAndUpdateExactly)
{
    setenv(screen_variable, "3", 1);
    SDL_Surface* picture = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    SDL_Surface* screen = real_video_surface();
    ASSERT_NE(screen, picture);
    EXPECT_EQ(picture->w, window_width);
    EXPECT_EQ(picture->h, window_height);
    EXPECT_EQ(screen->w, 960);
    EXPECT_EQ(screen->h, 720);
    EXPECT_EQ(SDL_GetVideoSurface(), picture);
    // The picture takes the screen's pixel format, so the program's blits and
    // colours are what they would be on the screen itself.
    EXPECT_EQ(picture->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(picture->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(picture->format->Gmask, screen->format->Gmask);
    EXPECT_EQ(picture->format->Bmask, screen->format->Bmask);
    EXPECT_EQ(picture->pitch, 640);

    paint(picture, 0);
    ASSERT_EQ(SDL_Flip(picture), 0);
    EXPECT_EQ(wrong_pixels(screen, picture, 3, 0, 0), 0);

    // An update shows its rectangle only: outside it the screen keeps the
    // last flip's pixels.
    SDL_Surface* before = SDL_ConvertSurface(picture, picture->format, SDL_SWSURFACE);
    paint(picture, 5000);
    SDL_UpdateRect(picture, 10, 110, 100, 50);
    SDL_Rect rects[2] = {{200, 0, 20, 10}, {300, 230, 40, 40}}; // the second reaches past
    SDL_UpdateRects(picture, 2, rects);
    for (int y = 0; y < window_height; ++y)
        for (int x = 0; x < window_width; ++x) {
            const bool updated = (x >= 10 && x < 110 && y >= 110 && y < 160)
                              || (x >= 200 && x < 220 && y < 10) || (x >= 300 && y >= 230);
            if (!updated)
                pixel(picture, x, y) = pixel(before, x, y);
        }
    SDL_FreeSurface(before);
    EXPECT_EQ(wrong_pixels(screen, picture, 3, 0, 0), 0);
}

TEST_F(PreloadedShim, FullscreenCentresTheLargestMultipleOnBlack)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const int desktop_w = info->current_w, desktop_h = info->current_h;
    setenv(screen_variable, "fullscreen", 1);
    SDL_Surface* picture = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    SDL_Surface* screen = real_video_surface();
    if (desktop_w <= 0 || desktop_h <= 0) {
        // A driver that cannot tell the desktop's size gets the plain mode.
        EXPECT_EQ(picture, screen);
        EXPECT_EQ(screen->w, window_width);
        return;
    }
    EXPECT_EQ(screen->w, desktop_w);
    EXPECT_EQ(screen->h, desktop_h);
    EXPECT_NE(screen->flags & SDL_FULLSCREEN, 0u);
    const int scale = fullscreen_scale(desktop_w, desktop_h, window_width, window_height);
    paint(picture, 77);
    ASSERT_EQ(SDL_Flip(picture), 0);
    EXPECT_EQ(wrong_pixels(screen, picture, scale, (desktop_w - window_width * scale) / 2,
                           (desktop_h - window_height * scale) / 2),
              0);
}

} // namespace
