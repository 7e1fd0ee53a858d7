// SPDX-License-Identifier: MIT
// One frame's composition and each of its steps, on a 320 x 240 16-bit window
// surface of SDL's dummy video driver, the flip left out. Every benchmark that
// draws pictures runs twice, with the pictures stored as 24-bit and as 5-6-5
// BMPs, so the stored format can be chosen on numbers. The frames are dense
// with text: the benchmarks link a stand-in font whose every glyph is heavy.
//
// Budgets (medians, this class of machine): a whole frame 150 us, the scroller
// 50 us. They are shown as the counter budget_us beside each figure; nothing
// here fails when a budget is missed.
#include "draw/pixel.h"
#include "effects/scroller.h"
#include "effects/slideshow.h"
#include "intro.h"
#include "support/media.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

SDL_Surface* window = nullptr;

struct Pictures {
    SDL_Surface* background = nullptr;
    std::array<SDL_Surface*, slide_count> slides = {};
};

// Loaded through SDL's BMP loader, so each surface is what the intro gets.
const Pictures& pictures(int bits)
{
    static Pictures sets[2];
    Pictures& p = sets[bits == 16 ? 1 : 0];
    if (p.background == nullptr) {
        p.background = load_standin(background_index, bits);
        for (int i = 0; i < slide_count; ++i)
            p.slides[i] = load_standin(i, bits);
    }
    return p;
}

int count_lit_cells(const IntroState& s)
{
    int lit = 0;
    for (int sl = 0; sl <= last_shown_slice; ++sl)
        for (int v : s.scroller.scroll_grid[sl])
            lit += v != 0;
    return lit;
}

// An intro 300 frames in: the slide show running, the strip full of text. Kept
// out of line so that callgrind tells its frames from the measured ones.
[[gnu::noinline]] void prepare_running_intro(IntroState& s, int bits, int slide_bits = 0)
{
    reset_effects(s);
    attach_screen(window);
    s.background_image = pictures(bits).background;
    s.slide_images = pictures(slide_bits != 0 ? slide_bits : bits).slides;
    for (int frame = 0; frame < 300; ++frame)
        compose_frame(s);
}

void label_format(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 16 ? "5-6-5 pictures" : "24-bit pictures");
}

// Background and slides may be stored in different formats.
void BM_ComposeFrame(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        compose_frame(s);
    state.SetLabel(std::string(state.range(0) == 16 ? "5-6-5" : "24-bit") + " background, "
                   + (state.range(1) == 16 ? "5-6-5" : "24-bit") + " slides");
    state.counters["budget_us"] = 150;
    state.counters["lit_cells"] = count_lit_cells(s);
}

void BM_BackgroundBlit(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, int(state.range(0)));
    for (auto _ : state)
        SDL_UpperBlit(s.background_image, nullptr, screen, &s.background_rect);
    label_format(state);
}

// The fade moves on every call, as it does frame by frame.
void BM_SlideshowStep(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, int(state.range(0)));
    for (auto _ : state)
        slideshow_step(s.slideshow, s.slide_images, s.slide_rect);
    label_format(state);
}

// One slide at a fixed alpha: the blend alone. At 255 SDL picks a plain copy.
void BM_SlideBlitAtAlpha(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, int(state.range(0)));
    SDL_Surface* slide = s.slide_images[0];
    SDL_SetAlpha(slide, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(state.range(1)));
    for (auto _ : state)
        SDL_UpperBlit(slide, nullptr, screen, &s.slide_rect);
    label_format(state);
}

// The per-frame SDL_SetAlpha with and without SDL_RLEACCEL, each followed by
// the blit, so any re-mapping or re-encoding it causes is paid inside the loop.
void BM_SetAlphaThenBlit(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, int(state.range(0)));
    SDL_Surface* slide = s.slide_images[0];
    const Uint32 flags = state.range(1) != 0 ? SDL_SRCALPHA | SDL_RLEACCEL : SDL_SRCALPHA;
    int alpha = 0;
    for (auto _ : state) {
        alpha = alpha == 255 ? 0 : alpha + 1;
        SDL_SetAlpha(slide, flags, Uint8(alpha));
        SDL_UpperBlit(slide, nullptr, screen, &s.slide_rect);
    }
    state.SetLabel(std::string(state.range(0) == 16 ? "5-6-5" : "24-bit")
                   + (state.range(1) != 0 ? ", SRCALPHA|RLEACCEL" : ", SRCALPHA only"));
}

void BM_SetAlphaAlone(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, 24);
    SDL_Surface* slide = s.slide_images[0];
    const Uint32 flags = state.range(0) != 0 ? SDL_SRCALPHA | SDL_RLEACCEL : SDL_SRCALPHA;
    int alpha = 0;
    for (auto _ : state) {
        alpha = alpha == 255 ? 0 : alpha + 1;
        SDL_SetAlpha(slide, flags, Uint8(alpha));
    }
    state.SetLabel(state.range(0) != 0 ? "SRCALPHA|RLEACCEL" : "SRCALPHA only");
}

void BM_StampGlyph(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, 24);
    for (auto _ : state) {
        stamp_glyph(s.scroller);
        benchmark::DoNotOptimize(s.scroller.scroll_grid);
    }
}

// The scroller as the frame loop drives it: phase, a stamp every third frame,
// shift and draw (the stamp is about 1 % of it; see BM_StampGlyph).
void BM_ScrollAndDraw(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, 24);
    for (auto _ : state) {
        s.frame_phase += 2;
        if ((s.frame_phase / 2) % 3 == 0)
            stamp_glyph(s.scroller);
        scroll_and_draw(s.scroller, s.frame_phase);
    }
    state.counters["budget_us"] = 50;
    state.counters["lit_cells"] = count_lit_cells(s);
}

// The worst case: every cell lit. Slices 195..197 are never written, so a
// full grid stays full and no stamping is needed.
void BM_ScrollAndDrawSolid(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, 24);
    for (auto& slice : s.scroller.scroll_grid)
        slice.fill(pack_rgb(200, 180, 80));
    for (auto _ : state) {
        s.frame_phase += 2;
        scroll_and_draw(s.scroller, s.frame_phase);
    }
    state.counters["budget_us"] = 50;
    state.counters["lit_cells"] = count_lit_cells(s);
}

// put_pixel over a fixed spread of points, one in eight outside the window.
void BM_PutPixel(benchmark::State& state)
{
    IntroState s;
    prepare_running_intro(s, 24);
    std::vector<std::array<int, 3>> points(4096);
    std::uint32_t seed = 7;
    for (auto& p : points) {
        seed = seed * 1664525u + 1013904223u;
        p = {int(seed >> 8) % 364 - 22, int(seed >> 18) % 272 - 16, int(seed & 0xffff)};
    }
    for (auto _ : state) {
        for (const auto& p : points)
            put_pixel(p[0], p[1], p[2]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
}

void formats(benchmark::internal::Benchmark* b)
{
    b->ArgName("bits")->Arg(24)->Arg(16);
}

} // namespace

BENCHMARK(BM_ComposeFrame)
    ->ArgNames({"bits", "slide_bits"})
    ->Args({24, 24})
    ->Args({16, 24})
    ->Args({16, 16});
BENCHMARK(BM_BackgroundBlit)->Apply(formats);
BENCHMARK(BM_SlideshowStep)->Apply(formats);
BENCHMARK(BM_SlideBlitAtAlpha)->ArgNames({"bits", "alpha"})->ArgsProduct({{24, 16}, {1, 128, 255}});
BENCHMARK(BM_SetAlphaThenBlit)->ArgNames({"bits", "rle"})->ArgsProduct({{24, 16}, {1, 0}});
BENCHMARK(BM_SetAlphaAlone)->ArgName("rle")->Arg(1)->Arg(0);
BENCHMARK(BM_StampGlyph);
BENCHMARK(BM_ScrollAndDraw);
BENCHMARK(BM_ScrollAndDrawSolid);
BENCHMARK(BM_PutPixel);

// The window comes from the dummy driver unless the caller names another.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    if (window == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
