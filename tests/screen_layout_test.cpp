// SPDX-License-Identifier: MIT
// The frame drawn onto screens that are not the plain 640-byte-pitch software
// surface, and across the frame_phase step back near INT32_MAX: in both cases
// the picture must be the one the ordinary run gives.
#include "support/real_program.h"

#include "draw/pixel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr Uint32 red_mask = 0xf800, green_mask = 0x07e0, blue_mask = 0x001f;

SDL_Surface* ordinary_screen()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_bits, red_mask,
                                green_mask, blue_mask, 0);
}

// The visible 320 x 240 pixels, row after row, whatever the pitch or encoding.
std::vector<std::uint16_t> snapshot(SDL_Surface* s)
{
    std::vector<std::uint16_t> pixels(window_width * window_height);
    const bool must_lock = SDL_MUSTLOCK(s);
    if (must_lock && SDL_LockSurface(s) < 0)
        return {};
    for (int y = 0; y < window_height; ++y)
        std::memcpy(&pixels[std::size_t(y) * window_width],
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, 640);
    if (must_lock)
        SDL_UnlockSurface(s);
    return pixels;
}

// First differing pixel, for a readable failure.
std::string first_difference(const std::vector<std::uint16_t>& a,
                             const std::vector<std::uint16_t>& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "first at (" + std::to_string(i % window_width) + ", "
                 + std::to_string(i / window_width) + "): " + std::to_string(a[i]) + " vs "
                 + std::to_string(b[i]);
    return "none";
}

struct Frames {
    IntroState state;
    SDL_Surface* screen;
};

void compose_on(Frames& f)
{
    attach_screen(f.screen);
    compose_frame(f.state);
}

// A state some way into the intro, so the slide show and the grid are busy.
IntroState warmed_state(SDL_Surface* scratch, int frames)
{
    IntroState s;
    attach_standins(s);
    attach_screen(scratch);
    reset_effects(s);
    for (int i = 0; i < frames; ++i)
        compose_frame(s);
    return s;
}

//-----------------------------------------------------------------------------
// Screens of another pitch, and one that must be locked
//-----------------------------------------------------------------------------

constexpr int wide_pitch = 704;
constexpr std::uint8_t padding_byte = 0xa5;

struct ScreenKind {
    const char* name;
    SDL_Surface* (*make)(std::vector<std::uint8_t>& memory);
};

SDL_Surface* wide_pitch_screen(std::vector<std::uint8_t>& memory)
{
    // The padding past each row's 640 bytes is filled so that stray stores show.
    memory.assign(std::size_t(wide_pitch) * window_height, padding_byte);
    return SDL_CreateRGBSurfaceFrom(memory.data(), window_width, window_height, window_bits,
                                    wide_pitch, red_mask, green_mask, blue_mask, 0);
}

// A colour-keyed surface with RLE acceleration is RLE-encoded the first time it
// is blitted from; from then on SDL_MUSTLOCK holds and its pixels are only
// valid between SDL_LockSurface and SDL_UnlockSurface.
SDL_Surface* rle_screen(std::vector<std::uint8_t>&)
{
    SDL_Surface* s = ordinary_screen();
    SDL_FillRect(s, nullptr, 0);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0x0821);
    SDL_Surface* scratch = ordinary_screen();
    SDL_BlitSurface(s, nullptr, scratch, nullptr);
    SDL_FreeSurface(scratch);
    return s;
}

void PrintTo(const ScreenKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class OtherScreens : public ::testing::TestWithParam<ScreenKind> {};

TEST_P(OtherScreens, DrawTheSamePictureAsTheOrdinaryScreen)
{
    std::vector<std::uint8_t> memory;
    SDL_Surface* odd = GetParam().make(memory);
    ASSERT_NE(odd, nullptr) << SDL_GetError();
    if (std::string(GetParam().name) == "must_lock") {
        // sdl12-compat (it reports 1.2.50 and up) keeps RLE to itself and
        // never makes a surface that must be locked.
        const SDL_version* v = SDL_Linked_Version();
        if (!SDL_MUSTLOCK(odd) && v->patch >= 50) {
            SDL_FreeSurface(odd);
            GTEST_SKIP() << "sdl12-compat 1.2." << int(v->patch)
                         << " makes no surface that must be locked; classic SDL 1.2 does";
        }
        ASSERT_TRUE(SDL_MUSTLOCK(odd)) << "the surface does not need locking; flags " << odd->flags;
    } else
        ASSERT_EQ(odd->pitch, wide_pitch);

    SDL_Surface* plain = ordinary_screen();
    SDL_FillRect(plain, nullptr, 0);
    ASSERT_EQ(plain->pitch, 640);

    // Both start from the same moment, 260 frames in, so the slide show starts
    // within the frames compared.
    SDL_Surface* scratch = ordinary_screen();
    const IntroState start = warmed_state(scratch, 260);
    Frames a{start, plain};
    Frames b{start, odd};
    for (int frame = 0; frame < 60; ++frame) {
        compose_on(a);
        compose_on(b);
        const std::vector<std::uint16_t> want = snapshot(plain), got = snapshot(odd);
        ASSERT_EQ(got, want) << "frame " << frame << ": " << first_difference(got, want);
    }
    EXPECT_EQ(a.state.scroller.text_cursor, b.state.scroller.text_cursor);

    if (!memory.empty()) {
        for (int y = 0; y < window_height; ++y)
            for (int i = 640; i < wide_pitch; ++i)
                ASSERT_EQ(memory[std::size_t(y) * wide_pitch + i], padding_byte)
                    << "a store landed in the padding of row " << y;
    }

    IntroState pictures = start;
    free_pictures(pictures);
    SDL_FreeSurface(scratch);
    SDL_FreeSurface(plain);
    SDL_FreeSurface(odd);
    ::screen = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Table, OtherScreens,
                         ::testing::Values(ScreenKind{"pitch_704", wide_pitch_screen},
                                           ScreenKind{"must_lock", rle_screen}),
                         [](const ::testing::TestParamInfo<ScreenKind>& info) {
                             return std::string(info.param.name);
                         });

//-----------------------------------------------------------------------------
// frame_phase near INT32_MAX
//-----------------------------------------------------------------------------

// Each start phase is run beside the same state at the small phase that equals
// it modulo 750 (the period of everything the effects take from the phase).
// The two must show the same frames before, at and after the step back.
class PhaseNearLimit : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(PhaseNearLimit, FramesMatchThoseOfTheSamePhaseLowDown)
{
    SDL_Surface* scratch = ordinary_screen();
    const IntroState start = warmed_state(scratch, 600);

    Frames high{start, ordinary_screen()};
    Frames low{start, ordinary_screen()};
    high.state.frame_phase = GetParam();
    low.state.frame_phase = 1500 + GetParam() % 750;

    bool stepped_back = false;
    for (int frame = 0; frame < 200; ++frame) {
        const std::int32_t before = high.state.frame_phase;
        compose_on(high);
        compose_on(low);
        ASSERT_EQ(high.state.frame_phase % 2, 1) << "frame " << frame;
        ASSERT_GT(high.state.frame_phase, slides_after_phase) << "frame " << frame;
        stepped_back |= high.state.frame_phase < before;
        const std::vector<std::uint16_t> want = snapshot(low.screen), got = snapshot(high.screen);
        ASSERT_EQ(got, want) << "frame " << frame << " (phase " << high.state.frame_phase
                             << "): " << first_difference(got, want);
    }
    EXPECT_TRUE(stepped_back) << "the phase never stepped back";
    EXPECT_EQ(high.state.scroller.scroll_grid, low.state.scroller.scroll_grid);
    EXPECT_EQ(high.state.scroller.text_cursor, low.state.scroller.text_cursor);
    EXPECT_EQ(high.state.slideshow.fade_alpha, low.state.slideshow.fade_alpha);
    EXPECT_EQ(high.state.slideshow.fade_step, low.state.slideshow.fade_step);
    EXPECT_EQ(high.state.slideshow.fade_turns, low.state.slideshow.fade_turns);

    IntroState pictures = start;
    free_pictures(pictures);
    SDL_FreeSurface(high.screen);
    SDL_FreeSurface(low.screen);
    SDL_FreeSurface(scratch);
    ::screen = nullptr;
}

// The last odd value, values just either side of the step-back threshold, and
// one that reaches it half-way through the frames compared.
INSTANTIATE_TEST_SUITE_P(Table, PhaseNearLimit,
                         ::testing::Values(INT32_MAX - 2, INT32_MAX - 200, 2'000'000'001,
                                           1'999'999'999, 1'999'999'801));

} // namespace
