// SPDX-License-Identifier: MIT
// The generated pictures in res/: each loads through SDL's BMP loader at the
// depth it is stored in (the background 16-bit 5-6-5, the slides 24-bit) and
// of the right size, the background repaints the whole window, the slides are
// sixteen distinct real pictures that fit from (10, 110), bright enough to
// read, fading in smoothly as the slide show draws them, and the generator
// writes the same bytes every run.
#include "draw/pixel.h"
#include "effects/slideshow.h"
#include "intro.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string res_dir = TAVOLIN_RES_DIR;

std::string picture_name(int index)
{
    return index == 16 ? "back.dat" : "sl" + std::to_string(index) + ".dat";
}

SDL_Surface* load(const std::string& path)
{
    return SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

// The pixel values of a rectangle of a 16-, 24- or 32-bit surface, row by row.
std::vector<Uint32> pixels(SDL_Surface* s, SDL_Rect r)
{
    std::vector<Uint32> out;
    const int bytes = s->format->BytesPerPixel;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = r.x; x < r.x + r.w; ++x) {
            Uint32 v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= Uint32(row[x * bytes + b]) << (8 * b);
            out.push_back(v);
        }
    }
    return out;
}

std::vector<Uint32> pixels(SDL_Surface* s)
{
    return pixels(s, {0, 0, Uint16(s->w), Uint16(s->h)});
}

// Rec. 601 luma of a rectangle, summed in thousandths of a level: 299 R + 587 G
// + 114 B for each pixel, its channels widened to 8 bits by SDL_GetRGB.
long long luma_sum(SDL_Surface* s, SDL_Rect r)
{
    long long sum = 0;
    for (Uint32 v : pixels(s, r)) {
        Uint8 red, green, blue;
        SDL_GetRGB(v, s->format, &red, &green, &blue);
        sum += 299 * red + 587 * green + 114 * blue;
    }
    return sum;
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//-----------------------------------------------------------------------------
// Format and size, a row per role and a case per file.
//-----------------------------------------------------------------------------

// The background is blitted opaque, so 5-6-5 costs nothing in looks; a slide
// is blended, and SDL blends a 16-bit source with only 5 bits of alpha.
struct PictureRole {
    int bits;
    Uint32 rmask, gmask, bmask;
    int min_w, max_w, min_h, max_h;
};
constexpr PictureRole background_role = {16,           0xf800,       0x07e0,        0x001f,
                                         window_width, window_width, window_height, window_height};
// Below and right of the slide corner (10, 110) in a 320 x 240 window.
constexpr PictureRole slide_role = {24, 0xff0000, 0x00ff00, 0x0000ff, 64, 310, 64, 130};

struct PictureCase {
    int index; // as picture_name numbers them
    PictureRole role;
};

std::vector<PictureCase> picture_cases()
{
    std::vector<PictureCase> cases;
    for (int i = 0; i < slide_count; ++i)
        cases.push_back({i, slide_role});
    cases.push_back({16, background_role});
    return cases;
}

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << picture_name(c.index);
}

class PictureFile : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, LoadsAtItsStoredDepthAndSize)
{
    const PictureRole& role = GetParam().role;
    SDL_Surface* s = load(res_dir + "/" + picture_name(GetParam().index));
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->format->Amask, 0u);
    EXPECT_EQ(s->format->BitsPerPixel, role.bits);
    EXPECT_EQ(s->format->Rmask, role.rmask);
    EXPECT_EQ(s->format->Gmask, role.gmask);
    EXPECT_EQ(s->format->Bmask, role.bmask);
    EXPECT_GE(s->w, role.min_w);
    EXPECT_LE(s->w, role.max_w);
    EXPECT_GE(s->h, role.min_h);
    EXPECT_LE(s->h, role.max_h);
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Res, PictureFile, testing::ValuesIn(picture_cases()),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             const std::string name = picture_name(info.param.index);
                             return name.substr(0, name.find('.'));
                         });

//-----------------------------------------------------------------------------
// Content
//-----------------------------------------------------------------------------
TEST(Pictures, BackgroundRepaintsEveryPixelOfTheWindowAsStored)
{
    SDL_Surface* back = load(res_dir + "/back.dat");
    ASSERT_NE(back, nullptr);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height,
                                               window_bits, 0xf800, 0x07e0, 0x001f, 0);
    SDL_FillRect(screen, nullptr, 0xffff);
    SDL_Rect at = {0, 0, 0, 0};
    ASSERT_EQ(SDL_UpperBlit(back, nullptr, screen, &at), 0);
    EXPECT_EQ(pixels(screen), pixels(back));
    SDL_FreeSurface(screen);
    SDL_FreeSurface(back);
}

TEST(Pictures, SlidesAreSixteenDistinctPicturesWithManyColours)
{
    std::set<std::vector<Uint32>> seen;
    for (int i = 0; i < 16; ++i) {
        SDL_Surface* s = load(res_dir + "/" + picture_name(i));
        ASSERT_NE(s, nullptr) << i;
        std::vector<Uint32> px = pixels(s);
        // A flat fill, a two-tone pattern or a plain ramp has far fewer.
        std::set<Uint32> colours(px.begin(), px.end());
        EXPECT_GE(colours.size(), 300u) << "slide " << i;
        EXPECT_TRUE(seen.insert(px).second) << "slide " << i << " repeats an earlier one";
        SDL_FreeSurface(s);
    }
}

//-----------------------------------------------------------------------------
// Each slide's fade-in as the program draws it: the background blitted, then
// slideshow_step, on the dummy driver's 16-bit window, from alpha 1 to 255.
//-----------------------------------------------------------------------------
class SlideFade : public testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        reset_effects(state);
        attach_screen(window);
        state.background_image = load(res_dir + "/back.dat");
        ASSERT_NE(state.background_image, nullptr) << SDL_GetError();
        for (int i = 0; i < slide_count; ++i) {
            state.slide_images[i] = load(res_dir + "/" + picture_name(i));
            ASSERT_NE(state.slide_images[i], nullptr) << picture_name(i);
        }
    }
    void TearDown() override
    {
        for (SDL_Surface*& slide : state.slide_images)
            SDL_FreeSurface(slide);
        SDL_FreeSurface(state.background_image);
        SDL_Quit();
    }
    IntroState state;
};

// A stored slide's own mean luma, 0 to 255. The empty frame is about 14; a
// slide much darker than 40 stays faint for most of its fade.
TEST_P(SlideFade, SlideIsBrightEnoughToRead)
{
    SDL_Surface* slide = state.slide_images[GetParam()];
    const double mean = luma_sum(slide, {0, 0, Uint16(slide->w), Uint16(slide->h)}) / 1000.0
                      / (slide->w * slide->h);
    EXPECT_GE(mean, 40.0) << "slide " << GetParam();
}

// Per-surface alpha on a 5-6-5 source moves in 32 steps of 8 frames (alpha 1
// to 7 show nothing); a 24-bit one in nearly every frame. The slides are
// brighter than the frame behind them, so every step of the fade-in must
// brighten the slide's rectangle.
TEST_P(SlideFade, FadeInMovesInFineStepsAndNeverDarkens)
{
    state.slideshow.fade_turns = 2 * GetParam(); // the slide's fade-in starts at alpha 1
    std::vector<long long> levels;
    for (int frame = 0; frame < 255; ++frame) {
        ASSERT_EQ(state.slideshow.fade_step, 1) << "frame " << frame;
        SDL_UpperBlit(state.background_image, nullptr, screen, &state.background_rect);
        slideshow_step(state.slideshow, state.slide_images, state.slide_rect);
        levels.push_back(luma_sum(screen, state.slide_rect));
    }
    EXPECT_EQ(state.slideshow.fade_alpha, 254) << "the fade turned after alpha 255";
    for (std::size_t i = 1; i < levels.size(); ++i)
        ASSERT_GE(levels[i], levels[i - 1]) << "darker at alpha " << i + 1;
    std::set<long long> distinct(levels.begin(), levels.end());
    EXPECT_GE(distinct.size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Res, SlideFade, testing::Range(0, 16),
                         [](const testing::TestParamInfo<int>& info) {
                             return "sl" + std::to_string(info.param);
                         });

//-----------------------------------------------------------------------------
// Determinism: two fresh runs and the build's own res/ hold the same bytes.
//-----------------------------------------------------------------------------
TEST(Pictures, GeneratorWritesTheSameBytesEveryRun)
{
    std::string dirs[2];
    for (std::string& dir : dirs) {
        dir = make_temp_folder("tavolin-pictures");
        ASSERT_FALSE(dir.empty()) << "no folder under " << temp_base();
        const ProgramRun made = run_program({TAVOLIN_PICTURES_TOOL, dir});
        ASSERT_TRUE(made.succeeded()) << made.output;
    }
    for (int i = 0; i < 17; ++i) {
        std::string a = file_bytes(dirs[0] + "/" + picture_name(i));
        ASSERT_FALSE(a.empty()) << picture_name(i);
        EXPECT_EQ(a, file_bytes(dirs[1] + "/" + picture_name(i))) << picture_name(i);
        EXPECT_EQ(a, file_bytes(res_dir + "/" + picture_name(i))) << picture_name(i);
    }
    for (const std::string& dir : dirs)
        std::filesystem::remove_all(dir);
}

} // namespace
