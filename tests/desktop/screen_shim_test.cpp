// SPDX-License-Identifier: MIT
// The screen shim (packaging/screen): what TAVOLIN2_SCREEN asks for, the
// fullscreen factor, the copy itself, the bands a flip sends on, the wait it
// shortens, and the preloaded shim on SDL's dummy driver - the surface the
// program draws into stays a 320 x 240 16-bit one while the real screen shows
// exactly its pixels, as SDL converts them, each an N x N block, centred on
// black. ctest preloads the shim; the real screen is read straight from libSDL
// (or SDL2's window, where the shim draws into that on sdl12-compat).
//
// Index
//   The pure steps: the request, the factor, the copy
//   The bands a flip sends on, and the shortened wait
//   The preloaded shim on the dummy drivers
#include "big_screen.h"
#include "geometry.h"
#include "sdl2_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

//-----------------------------------------------------------------------------
// The pure steps: the request, the factor, the copy
//-----------------------------------------------------------------------------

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

// Each 16-bit pixel looked up once and repeated as 32-bit blocks.
TEST(BlowUp, LooksEachPixelUpInTheScreensTable)
{
    std::vector<std::uint32_t> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = 0xff000000u | std::uint32_t(i * 3);
    const std::array<Uint16, 4> picture = {1, 2, 0xffff, 0x8000}; // 2 x 2
    std::vector<std::uint32_t> screen(5 * 5, 0xdead);
    const PixelArea from{reinterpret_cast<std::uint8_t*>(const_cast<Uint16*>(picture.data())), 4, 2,
                         2};
    const PixelArea to{reinterpret_cast<std::uint8_t*>(screen.data()), 5 * 4, 5, 5};
    blow_up(from, 0, 0, 2, 2, to, 2, 1, 0, 2, table.data());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && y < 4;
            const std::uint32_t want =
                inside ? table[picture[std::size_t((y / 2) * 2 + (x - 1) / 2)]] : 0xdead;
            EXPECT_EQ(screen[std::size_t(y * 5 + x)], want) << "at " << x << ", " << y;
        }
}

// Pictures as string art, one character a 16-bit pixel.
//-----------------------------------------------------------------------------
// The bands a flip sends on, and the shortened wait
//-----------------------------------------------------------------------------

std::vector<Uint16> art(const char* rows)
{
    std::vector<Uint16> pixels;
    for (const char* c = rows; *c != '\0'; ++c)
        if (*c != '\n' && *c != ' ')
            pixels.push_back(Uint16(*c));
    return pixels;
}

TEST(ChangedBands, EachRunOfChangedRowsIsOneBandAsWideAsItsChanges)
{
    struct Case {
        const char* name;
        const char* before;
        const char* now;
        std::vector<Band> bands;
    };
    const char* plain = "......\n"
                        "......\n"
                        "......\n"
                        "......\n";
    const std::vector<Case> cases = {
        {"nothing changed", plain, plain, {}},
        {"one pixel",
         plain,
         "......\n"
         "...x..\n"
         "......\n"
         "......\n",
         {{3, 1, 1, 1}}},
        {"two rows together, the widest span",
         plain,
         "......\n"
         ".x....\n"
         "....x.\n"
         "......\n",
         {{1, 1, 4, 2}}},
        {"rows apart are bands apart",
         plain,
         "x.....\n"
         "......\n"
         "......\n"
         ".....x\n",
         {{0, 0, 1, 1}, {5, 3, 1, 1}}},
        {"everything",
         plain,
         "xxxxxx\n"
         "xxxxxx\n"
         "xxxxxx\n"
         "xxxxxx\n",
         {{0, 0, 6, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<Uint16> before = art(c.before), now = art(c.now);
        const PixelArea a{reinterpret_cast<std::uint8_t*>(before.data()), 12, 6, 4};
        const PixelArea b{reinterpret_cast<std::uint8_t*>(now.data()), 12, 6, 4};
        Bands bands{};
        const int count = changed_bands(a, b, 2, bands);
        ASSERT_EQ(count, int(c.bands.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            const Band& got = bands[std::size_t(i)];
            const Band& want = c.bands[std::size_t(i)];
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
                << c.name << ", band " << i << ": " << got.x << "," << got.y << " " << got.w << "x"
                << got.h;
        }
    }
}

// More separate changes than bands: the last band takes in every one left.
TEST(ChangedBands, PastTheLastBandTheRestIsOneBand)
{
    constexpr int w = 4, h = 2 * most_bands + 6;
    std::vector<Uint16> before(w * h, 0), now(w * h, 0);
    for (int y = 0; y < h; y += 2)
        now[std::size_t(y * w + (y / 2) % w)] = 1; // every other row
    const PixelArea a{reinterpret_cast<std::uint8_t*>(before.data()), w * 2, w, h};
    const PixelArea b{reinterpret_cast<std::uint8_t*>(now.data()), w * 2, w, h};
    Bands bands{};
    ASSERT_EQ(changed_bands(a, b, 2, bands), most_bands);
    const Band& last = bands[most_bands - 1];
    EXPECT_EQ(last.y, 2 * (most_bands - 1));
    EXPECT_EQ(last.y + last.h, h - 1); // through the last changed row
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.w, w);
}

TEST(ShortenedDelay, TakesTheShimsTimeOffTheWaitAndCarriesOnlyTheRounding)
{
    struct Case {
        std::uint32_t ms;
        long long owed_us;
        std::uint32_t wait;
        long long owed_after;
    };
    constexpr std::array<Case, 6> cases = {{
        {40, 0, 40, 0},
        {40, 2000, 38, 0},
        {40, 2300, 38, 300},  // waited 0.3 ms short: taken off the next
        {40, 2700, 37, -300}, // 0.3 ms long: given back
        {40, 45000, 0, 0},    // a stall is never made up later
        {40, 40000, 0, 0},
    }};
    for (const Case& c : cases) {
        long long owed = c.owed_us;
        EXPECT_EQ(shortened_delay(c.ms, owed), c.wait) << c.owed_us;
        EXPECT_EQ(owed, c.owed_after) << c.owed_us;
    }
}

// Through the preloaded shim, on the dummy driver.
//-----------------------------------------------------------------------------
// The preloaded shim on the dummy drivers
//-----------------------------------------------------------------------------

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
    // The screen's pixel at (x, y), of 2 or 4 bytes.
    static Uint32 screen_pixel(SDL_Surface* s, int x, int y)
    {
        const Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        if (s->format->BytesPerPixel == 4)
            return reinterpret_cast<const Uint32*>(row)[x];
        return reinterpret_cast<const Uint16*>(row)[x];
    }
    // Pixels shown not showing the picture, as SDL converts it to the
    // screen's format, as `scale` x `scale` blocks at (left, top), or not black
    // around it. What is shown is the 1.2 screen's pixels, or on sdl12-compat
    // rendering in software SDL2's window's, where the shim draws.
    static int wrong_pixels(SDL_Surface* screen, SDL_Surface* picture, int scale, int left, int top)
    {
        PixelArea shown = {static_cast<std::uint8_t*>(screen->pixels), screen->pitch, screen->w,
                           screen->h};
        sdl2_window_showing(screen, shown);
        const int bytes = screen->format->BytesPerPixel;
        SDL_Surface* seen = SDL_ConvertSurface(picture, screen->format, SDL_SWSURFACE);
        int wrong = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) {
                const int px = (x - left) / scale, py = (y - top) / scale;
                const bool inside = x >= left && y >= top && px < picture->w && py < picture->h;
                Uint32 got = 0;
                std::memcpy(&got, shown.pixels + y * shown.pitch + x * bytes, std::size_t(bytes));
                wrong += got != (inside ? screen_pixel(seen, px, py) : 0);
            }
        SDL_FreeSurface(seen);
        return wrong;
    }
    // The intro's own mode: 16 bits, 5-6-5, whatever the screen's depth.
    static void expect_intro_format(SDL_Surface* picture)
    {
        EXPECT_EQ(picture->w, 320);
        EXPECT_EQ(picture->h, 240);
        EXPECT_EQ(picture->format->BitsPerPixel, 16);
        EXPECT_EQ(picture->format->Rmask, 0xf800u);
        EXPECT_EQ(picture->format->Gmask, 0x07e0u);
        EXPECT_EQ(picture->format->Bmask, 0x001fu);
        EXPECT_EQ(picture->pitch, 640);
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
    EXPECT_EQ(screen->w, 960);
    EXPECT_EQ(screen->h, 720);
    EXPECT_EQ(SDL_GetVideoSurface(), picture);
    // The program's blits and colours are what they are in its own mode.
    expect_intro_format(picture);

    paint(picture, 0);
    ASSERT_EQ(SDL_Flip(picture), 0);
    EXPECT_EQ(wrong_pixels(screen, picture, 3, 0, 0), 0);

    // A flip sends on only what changed; changed back, it shows again.
    pixel(picture, 0, 0) ^= 0xffff;
    pixel(picture, 319, 120) ^= 0x1234;
    for (int x = 40; x < 60; ++x)
        pixel(picture, x, 239) = Uint16(x);
    ASSERT_EQ(SDL_Flip(picture), 0);
    EXPECT_EQ(wrong_pixels(screen, picture, 3, 0, 0), 0);
    pixel(picture, 0, 0) ^= 0xffff;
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
    expect_intro_format(picture);
    const int scale = fullscreen_scale(desktop_w, desktop_h, window_width, window_height);
    paint(picture, 77);
    ASSERT_EQ(SDL_Flip(picture), 0);
    EXPECT_EQ(wrong_pixels(screen, picture, scale, (desktop_w - window_width * scale) / 2,
                           (desktop_h - window_height * scale) / 2),
              0);
}

} // namespace
