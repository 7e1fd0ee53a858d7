// SPDX-License-Identifier: MIT
// The scroller's fast path draws exactly what the plain loop draws: the same
// pixels in the same order, the same grid after the shift. The plain loop of
// the fixtures (with its own plain pixel store) runs beside the real one on
// dense random strips, and a table of frame hashes taken from the plain code
// pins both, so a change to either shows up.
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "support/fixtures.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// A fixed pseudo-random sequence, so every run sees the same strips.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
};

// Lit cells take any non-zero 16-bit colour, so a cell drawn in a neighbour's
// colour or a letter drawn in black shows in the hash.
int random_cell(Lcg& rng, unsigned lit_per_256)
{
    const std::uint32_t r = rng.next();
    if ((r >> 24) >= lit_per_256)
        return 0;
    return int((r >> 8) & 0xffff) | 1;
}

// Stands in for stamp_glyph without the font: a dense random column block
// into slices 189..195, every third frame as the frame loop would.
void stamp_random(IntroState& s, Lcg& rng, unsigned lit_per_256)
{
    for (int sl = first_entry_slice; sl <= last_entry_slice; ++sl)
        for (int c = 0; c < grid_cells; ++c)
            s.scroller.scroll_grid[sl][c] = random_cell(rng, lit_per_256);
}

std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

constexpr std::uint64_t fnv_basis = 0xcbf29ce484222325ull;

// The visible 320 x 240 pixels row by row (padding left out) and the grid.
std::uint64_t frame_hash(const IntroState& s, SDL_Surface* target)
{
    std::uint64_t h = fnv_basis;
    for (int y = 0; y < window_height; ++y)
        h = fnv1a(h, static_cast<std::uint8_t*>(target->pixels) + y * target->pitch, 640);
    return fnv1a(h, s.scroller.scroll_grid.data(), sizeof s.scroller.scroll_grid);
}

// A background the scroller draws over, different in every pixel.
void paint_background(SDL_Surface* target)
{
    for (int y = 0; y < window_height; ++y)
        for (int x = 0; x < window_width; ++x)
            plain_store(target, x, y, (x * 7 + y * 331) | 0x8000);
}

struct Strip {
    const char* name;
    unsigned lit_per_256; // how dense the random strip is
    int pitch;            // screen pitch in bytes, 0 for 640
    std::int32_t first_phase;
};

constexpr int frames = 200;
constexpr int hash_every = 20;

// Hashes after frames 19, 39, ..., 199, recorded from the plain code (at the
// commit before the scroller's fast path).
struct RecordedRun {
    Strip strip;
    std::uint64_t hashes[frames / hash_every];
};

const RecordedRun recorded_runs[] = {
    {{"half lit", 128, 0, 253},
     {0xf14132f8f111487eull, 0x37c4ce58683fd9eeull, 0xef8299ffd0ad8f76ull, 0xec5650dfd5072576ull,
      0x374c42cf24830935ull, 0x36bf323538b3b453ull, 0xb988cbb1cc9752d2ull, 0x32c1b9b562d4a3f0ull,
      0xe040b005cc84f1dbull, 0x6dd0466234bb1187ull}},
    {{"solid", 256, 0, 253},
     {0x9f89a86afc1116cdull, 0xcdce2f3c02c9e8ecull, 0xf7ce6e9578c28e92ull, 0x93e3a8e325242587ull,
      0x360772527d9cbb71ull, 0xe62fe089030982eaull, 0xb8da527547f9be1dull, 0x5acaa142792daac2ull,
      0x11e7f753640f8c92ull, 0x574eee209d99ecbcull}},
    {{"sparse, wide pitch", 24, 704, 253},
     {0xe241ba895e27a9a6ull, 0x71d01b62f6937d9cull, 0xb06c3196961d6a41ull, 0xa691d5da12b143fdull,
      0x8ccfcd2eb8244fccull, 0x43bf270ded60cae4ull, 0xfc31c46e6962d79bull, 0xff50ed5eabf63ee7ull,
      0xfd43257bd33b228aull, 0xacd581f5969a562full}},
    {{"half lit, phase near the wave's wrap", 128, 0, 1999},
     {0x883d23aff1e39fa7ull, 0x03d80780bc355c79ull, 0x794b6bb5735856aeull, 0xf2dfdcf207d3c3f2ull,
      0x4863c9bac039ed55ull, 0x9a68e2d9992abd5aull, 0x2941557361e893a7ull, 0xe2b1a073a3d2b00eull,
      0x0b9e30bfbdc37a2eull, 0x52612295ebb2cc16ull}},
};

void PrintTo(const RecordedRun& run, std::ostream* os)
{
    *os << run.strip.name;
}

class ScrollerIdentity : public ::testing::TestWithParam<RecordedRun> {};

} // namespace

TEST_P(ScrollerIdentity, FastPathDrawsWhatThePlainLoopDraws)
{
    const RecordedRun& run = GetParam();
    SDL_Surface* fast_screen = make_screen(run.strip.pitch);
    SDL_Surface* plain_screen = make_screen(run.strip.pitch);
    ASSERT_NE(fast_screen, nullptr);
    ASSERT_NE(plain_screen, nullptr);
    paint_background(fast_screen);
    paint_background(plain_screen);

    IntroState fast;
    reset_effects(fast);
    attach_screen(fast_screen);
    Lcg rng = {12345u};
    for (auto& slice : fast.scroller.scroll_grid)
        for (int& cell : slice)
            cell = random_cell(rng, run.strip.lit_per_256);
    fast.frame_phase = run.strip.first_phase;
    IntroState plain = fast;

    for (int frame = 0; frame < frames; ++frame) {
        fast.frame_phase += 2;
        plain.frame_phase += 2;
        if ((fast.frame_phase / 2) % 3 == 0) {
            Lcg twin = rng;
            stamp_random(fast, rng, run.strip.lit_per_256);
            stamp_random(plain, twin, run.strip.lit_per_256);
        }
        scroll_and_draw(fast.scroller, fast.frame_phase);
        plain_draw(plain.scroller, plain.frame_phase, plain_screen);
        plain_shift(plain.scroller);

        ASSERT_EQ(std::memcmp(fast_screen->pixels, plain_screen->pixels,
                              std::size_t(fast_screen->pitch) * window_height),
                  0)
            << run.strip.name << ", frame " << frame;
        ASSERT_EQ(fast.scroller.scroll_grid, plain.scroller.scroll_grid)
            << run.strip.name << ", frame " << frame;
        if (frame % hash_every == hash_every - 1)
            EXPECT_EQ(frame_hash(fast, fast_screen), run.hashes[frame / hash_every])
                << std::hex << run.strip.name << ", frame " << std::dec << frame;
    }

    screen = nullptr;
    free_screen(fast_screen);
    free_screen(plain_screen);
}

INSTANTIATE_TEST_SUITE_P(Strips, ScrollerIdentity, ::testing::ValuesIn(recorded_runs),
                         [](const ::testing::TestParamInfo<RecordedRun>& info) {
                             std::string name;
                             for (const char* p = info.param.strip.name; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });
