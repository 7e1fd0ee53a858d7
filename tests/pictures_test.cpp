// The generated pictures in res/: each loads through SDL's BMP loader as an
// unconverted 16-bit 5-6-5 surface of the right size, the background repaints
// the whole window, the slides are sixteen distinct real pictures that fit
// from (10, 110), and the generator writes the same bytes every run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string res_dir = TAVOLIN_RES_DIR;

std::string picture_name(int index) { return index == 16 ? "back.dat" : "sl" + std::to_string(index) + ".dat"; }

SDL_Surface* load(const std::string& path) { return SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1); }

std::vector<Uint16> pixels(SDL_Surface* s)
{
    std::vector<Uint16> out;
    for (int y = 0; y < s->h; ++y) {
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------
// Format and size, one case per file: 0..15 the slides, 16 the background.
// ---------------------------------------------------------------------------
class PictureFile : public testing::TestWithParam<int> {};

TEST_P(PictureFile, LoadsAsUnconverted565OfItsSize)
{
    SDL_Surface* s = load(res_dir + "/" + picture_name(GetParam()));
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->format->BitsPerPixel, 16);
    EXPECT_EQ(s->format->Rmask, 0xf800u);
    EXPECT_EQ(s->format->Gmask, 0x07e0u);
    EXPECT_EQ(s->format->Bmask, 0x001fu);
    EXPECT_EQ(s->format->Amask, 0u);
    if (GetParam() == 16) {
        EXPECT_EQ(s->w, 320);
        EXPECT_EQ(s->h, 240);
    } else {
        // Below and right of the slide corner (10, 110) in a 320 x 240 window.
        EXPECT_GE(s->w, 64);
        EXPECT_LE(s->w, 310);
        EXPECT_GE(s->h, 64);
        EXPECT_LE(s->h, 130);
    }
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Res, PictureFile, testing::Range(0, 17),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 16 ? std::string("back") : "sl" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------
TEST(Pictures, BackgroundRepaintsEveryPixelOfTheWindowAsStored)
{
    SDL_Surface* back = load(res_dir + "/back.dat");
    ASSERT_NE(back, nullptr);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    SDL_FillRect(screen, nullptr, 0xffff);
    SDL_Rect at = {0, 0, 0, 0};
    ASSERT_EQ(SDL_UpperBlit(back, nullptr, screen, &at), 0);
    EXPECT_EQ(pixels(screen), pixels(back));
    SDL_FreeSurface(screen);
    SDL_FreeSurface(back);
}

TEST(Pictures, SlidesAreSixteenDistinctPicturesWithManyColours)
{
    std::set<std::vector<Uint16>> seen;
    for (int i = 0; i < 16; ++i) {
        SDL_Surface* s = load(res_dir + "/" + picture_name(i));
        ASSERT_NE(s, nullptr) << i;
        std::vector<Uint16> px = pixels(s);
        // A flat fill, a two-tone pattern or a plain ramp has far fewer.
        std::set<Uint16> colours(px.begin(), px.end());
        EXPECT_GE(colours.size(), 300u) << "slide " << i;
        EXPECT_TRUE(seen.insert(px).second) << "slide " << i << " repeats an earlier one";
        SDL_FreeSurface(s);
    }
}

// ---------------------------------------------------------------------------
// Determinism: two fresh runs and the build's own res/ hold the same bytes.
// ---------------------------------------------------------------------------
TEST(Pictures, GeneratorWritesTheSameBytesEveryRun)
{
    std::string dirs[2];
    for (std::string& dir : dirs) {
        char pattern[] = "/tmp/tavolin-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::string command = std::string("\"") + TAVOLIN_PICTURES_TOOL + "\" " + dir;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (int i = 0; i < 17; ++i) {
        std::string a = file_bytes(dirs[0] + "/" + picture_name(i));
        ASSERT_FALSE(a.empty()) << picture_name(i);
        EXPECT_EQ(a, file_bytes(dirs[1] + "/" + picture_name(i))) << picture_name(i);
        EXPECT_EQ(a, file_bytes(res_dir + "/" + picture_name(i))) << picture_name(i);
    }
    for (const std::string& dir : dirs) std::system(("rm -rf \"" + dir + "\"").c_str());
}

}   // namespace
