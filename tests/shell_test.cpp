// SPDX-License-Identifier: MIT
// The shell on SDL's dummy drivers: start-up's calls and constants, the event
// drain (only ESC ends the intro), and shutdown's order.
#include "draw/pixel.h"
#include "support/fixtures.h"
#include "support/media.h"
#include "support/media_spy.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder holding res/ with the stand-in pictures and module; the intro runs
// from there.
struct Shell : ::testing::Test {
    IntroState s;
    // old_cwd is saved before any check in SetUp can fail, because TearDown runs even then and
    // goes back to it.
    fs::path old_cwd, folder;
    // Set by a test that calls shut_down itself, so that TearDown does not call it a second time.
    bool shut = false;

    void SetUp() override
    {
        old_cwd = fs::current_path();
        folder = make_temp_folder("tavolin-shell");
        ASSERT_FALSE(folder.empty()) << "no folder under " << temp_base();
        ASSERT_TRUE(write_res(folder / "res"));
        fs::current_path(folder);
        spy_log.clear();
    }
    // Start-up in the order the intro needs: pictures are read before the window opens and
    // prepared after it. A failed ASSERT here leaves only start(); the calling test goes on.
    void start()
    {
        ASSERT_TRUE(load_pictures(s));
        ASSERT_TRUE(open_window(s));
        ASSERT_TRUE(prepare_pictures(s));
        start_music(s);
        reset_effects(s);
    }
    void TearDown() override
    {
        // Also runs for a test that never called start(), so shut_down has to cope with a state
        // that holds no pictures and no window.
        if (!shut)
            shut_down(s);
        // The process leaves the folder before deleting it, as some systems refuse to remove a
        // current directory.
        fs::current_path(old_cwd);
        fs::remove_all(folder);
    }
    static void push_key(SDLKey key, Uint8 type = SDL_KEYDOWN)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        // SDL copies the event into its queue, so a local variable is enough.
        SDL_PushEvent(&e);
    }
    static void push(Uint8 type)
    {
        SDL_Event e = {};
        e.type = type;
        SDL_PushEvent(&e);
    }
};

// Index of the first such call in the log. A missing call gives npos, the largest value, which
// would pass a "greater than" check, so callers must rule it out separately.
std::size_t position(SpyCall call)
{
    for (std::size_t i = 0; i < spy_log.size(); ++i)
        if (spy_log[i].call == call)
            return i;
    return std::string::npos;
}

} // namespace

TEST_F(Shell, StartUpLoadsEveryPictureBeforeOpeningWindowAndAudio)
{
    start();

    // The slides' widths (no two alike) tell which file each picture came from.
    const auto loaded = spy_calls(SpyCall::load_bmp);
    // One background and 16 slides. The background is loaded first, so slide i is entry i + 1.
    ASSERT_EQ(loaded.size(), 17u);
    ASSERT_EQ(loaded[0].args.size(), 2u);
    EXPECT_EQ(loaded[0].args[0], window_width);
    for (int i = 0; i < slide_count; ++i) {
        ASSERT_EQ(loaded[i + 1].args.size(), 2u);
        EXPECT_EQ(loaded[i + 1].args[0], standin_width(i));
    }
    EXPECT_EQ(s.slide_images[15]->w, 55);
    EXPECT_EQ(s.background_image->w, window_width);

    const SpyCall order[] = {SpyCall::init,        SpyCall::show_cursor, SpyCall::set_video_mode,
                             SpyCall::set_caption, SpyCall::open_audio,  SpyCall::load_music,
                             SpyCall::play_music};
    // The first load plus 16 is the last of the 17 when they stand together in the log, so init
    // has to follow every picture.
    std::size_t last = position(SpyCall::load_bmp) + 16;
    for (SpyCall call : order) {
        ASSERT_NE(position(call), std::string::npos) << "call " << int(call) << " never made";
        EXPECT_GT(position(call), last);
        last = position(call);
    }
    EXPECT_EQ(spy_calls(SpyCall::init)[0].args, (std::vector<long>{0x220}));
    EXPECT_EQ(spy_calls(SpyCall::show_cursor)[0].args, (std::vector<long>{0}));
    EXPECT_EQ(spy_calls(SpyCall::set_video_mode)[0].args,
              (std::vector<long>{window_width, window_height, window_bits, 0}));
    EXPECT_EQ(spy_calls(SpyCall::set_caption)[0].text, "Tavolin 2");
    EXPECT_EQ(spy_calls(SpyCall::open_audio)[0].args, (std::vector<long>{22050, 0x8010, 2, 1024}));
    // res/ holds the stand-in module, which the dummy audio driver plays.
    EXPECT_NE(s.music, nullptr);
    EXPECT_EQ(spy_calls(SpyCall::load_music)[0].args, (std::vector<long>{MUS_MOD}))
        << "only the module player may read the music";
    EXPECT_EQ(spy_calls(SpyCall::play_music)[0].args, (std::vector<long>{-1})) << "looping";

    EXPECT_EQ(screen->w, window_width);
    EXPECT_EQ(screen->format->BitsPerPixel, window_bits);
    EXPECT_EQ(s.frame_phase, start_phase);
    EXPECT_TRUE(s.running);
}

TEST_F(Shell, MissingPictureLoadsNothing)
{
    fs::remove(folder / "res/sl9.dat");
    EXPECT_FALSE(load_pictures(s));
    EXPECT_EQ(s.background_image, nullptr);
    for (SDL_Surface* slide : s.slide_images)
        EXPECT_EQ(slide, nullptr);
    // 16 entries for 17 pictures: one failure does not stop the loads after it.
    EXPECT_EQ(spy_count(SpyCall::load_bmp), 16) << "every other picture is tried";
    // Matches the 17 picture slots, although one file could not be loaded.
    EXPECT_EQ(spy_count(SpyCall::free_surface), 17);
    EXPECT_EQ(spy_count(SpyCall::init), 0);
}

TEST_F(Shell, EscapeHaltsTheMusicAndEndsAfterOneMoreFlip)
{
    start();
    run_frame(s);
    // Drops the calls of start-up and the first frame, so the counts below belong to the ESC
    // frame.
    spy_log.clear();

    // All four events are queued before the next frame, so a single drain meets both ESC presses
    // with ignored events around them.
    push(SDL_QUIT);
    push_key(SDLK_ESCAPE);
    push_key(SDLK_a);
    push_key(SDLK_ESCAPE);
    int frames = 0;
    while (s.running) {
        run_frame(s);
        ++frames;
    }
    // Clearing running does not cut the frame short: it still flips once, and then the loop ends.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(spy_count(SpyCall::flip), 1);
    EXPECT_EQ(spy_count(SpyCall::halt_music), 2) << "each ESC in the drain halts again";
    EXPECT_LT(position(SpyCall::halt_music), position(SpyCall::flip))
        << "the music stops before the flip";
}

TEST_F(Shell, EverythingButEscapeIsIgnored)
{
    start();
    for (int round = 0; round < 3; ++round) {
        push(SDL_QUIT);
        push_key(SDLK_a);
        push_key(SDLK_SPACE);
        push_key(SDLK_RETURN);
        // A release of ESC must not end the intro; only the press does.
        push_key(SDLK_ESCAPE, SDL_KEYUP);
        push(SDL_MOUSEBUTTONDOWN);
        push(SDL_MOUSEMOTION);
        push(SDL_JOYAXISMOTION);
        push(SDL_ACTIVEEVENT);
        run_frame(s);
    }
    EXPECT_TRUE(s.running);
    // The log still holds start-up's calls, so this also shows that start-up halts no music.
    EXPECT_EQ(spy_count(SpyCall::halt_music), 0);
    EXPECT_EQ(spy_count(SpyCall::flip), 3);
}

TEST_F(Shell, ShutdownFreesSlidesInOrderThenBackgroundThenQuits)
{
    start();
    run_frame(s);
    // The pointers are copied before shutdown and afterwards only compared, never followed.
    std::vector<SDL_Surface*> want(s.slide_images.begin(), s.slide_images.end());
    want.push_back(s.background_image);
    spy_log.clear();

    shut_down(s);
    shut = true;

    std::vector<SDL_Surface*> freed;
    for (const SpyEntry& e : spy_calls(SpyCall::free_surface))
        freed.push_back(e.surface);
    // Comparing whole vectors checks order and number together: a surface freed twice or an extra
    // free would fail.
    EXPECT_EQ(freed, want);
    EXPECT_EQ(spy_log.back().call, SpyCall::quit);
}
