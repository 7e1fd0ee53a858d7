// SPDX-License-Identifier: MIT
// tavolin2-video's speed at each of its sizes, in frames a second and as a
// multiple of real time (25 frames a second): the intro's frame, the scaling
// into the picture, and the H.264 and AAC encoders, writing a scratch MP4 in
// the build folder. The pictures and music are the build's own res/, so the
// encoder sees what it sees in a real render (a flat stand-in encodes far
// faster). The mixer is not run: its share is small, and silence costs the
// AAC encoder the same. Nothing here fails on a slow machine.
#include "canvas.h"
#include "draw/pixel.h"
#include "intro.h"
#include "output.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int samples_per_frame = mix_rate / frames_per_second;
// More than x264's look-ahead and frame threads hold back.
constexpr int primed_frames = 100;
// Ten seconds of video, timed in one run after priming.
constexpr int timed_frames = 250;

// The intro 300 frames in, on a 5-6-5 screen: slides fading, text on the strip.
bool start_intro(IntroState& s, SDL_Surface*& screen_surface)
{
    if (chdir(TAVOLIN_BUILD_DIR) != 0)
        return false;
    reset_effects(s);
    if (!load_pictures(s))
        return false;
    screen_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_bits,
                                          0xf800, 0x07e0, 0x001f, 0);
    attach_screen(screen_surface);
    if (!prepare_pictures(s))
        return false;
    for (int k = 0; k < 300; ++k)
        compose_frame(s);
    return true;
}

void count_frames(benchmark::State& state)
{
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) / frames_per_second, benchmark::Counter::kIsRate);
}

// What both benchmarks start from: the intro under way and the picture of the
// size the benchmark's argument names. It labels and counts the run when done.
struct Scene {
    benchmark::State& state;
    const VideoSize& size;
    IntroState s;
    SDL_Surface* frame = nullptr;
    Canvas canvas;
    bool ready = false;

    explicit Scene(benchmark::State& st) : state(st), size(video_sizes[std::size_t(st.range(0))])
    {
        ready = start_intro(s, frame);
        if (!ready) {
            state.SkipWithError("no res/ in the build folder: build the res target");
            return;
        }
        make_canvas(canvas, size.width, size.height, size.scale);
    }
    ~Scene()
    {
        if (!ready)
            return;
        SDL_FreeSurface(frame);
        shut_down(s);
        state.SetLabel(size.name);
        count_frames(state);
    }
};

// One frame of a render: composed, scaled, converted and encoded, with its
// frame period of sound. x264 holds frames back in its look-ahead and works on
// threads of its own, so the figure is wall-clock time, taken once the
// encoder is primed: from then on each frame in is a frame encoded.
void BM_RenderFrame(benchmark::State& state)
{
    Scene scene(state);
    if (!scene.ready)
        return;
    OutputSettings settings;
    settings.path = std::string(TAVOLIN_BUILD_DIR) + "/video_bench.mp4";
    settings.width = scene.size.width;
    settings.height = scene.size.height;
    VideoOutput out;
    const std::array<std::int16_t, samples_per_frame * mix_channels> sound = {};
    const auto one_frame = [&] {
        compose_frame(scene.s);
        paint_screen(scene.canvas, scene.frame);
        return write_picture(out, scene.canvas)
            && write_sound(out, sound.data(), samples_per_frame);
    };
    bool ok = open_output(out, settings);
    for (int k = 0; ok && k < primed_frames; ++k)
        ok = one_frame();
    for (auto _ : state)
        if (!ok || !(ok = one_frame()))
            break;
    ok = ok && finish_output(out);
    discard_output(out);
    std::remove(settings.path.c_str());
    if (!ok)
        state.SkipWithError("the encoder failed");
}

// The scaling alone: the 320 x 240 screen into the picture.
void BM_PaintCanvas(benchmark::State& state)
{
    Scene scene(state);
    if (!scene.ready)
        return;
    for (auto _ : state) {
        paint_screen(scene.canvas, scene.frame);
        benchmark::DoNotOptimize(scene.canvas.pixels.data());
    }
}

} // namespace

BENCHMARK(BM_RenderFrame)
    ->ArgName("size")
    ->DenseRange(0, int(video_sizes.size()) - 1)
    ->UseRealTime()
    ->Iterations(timed_frames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCanvas)->ArgName("size")->DenseRange(0, int(video_sizes.size()) - 1);

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_QUIET);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
