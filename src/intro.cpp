// The intro shell: loading the pictures, opening the window and the audio,
// one frame in its fixed order, the event drain, and shutdown.
//
// Index
//   Start-up    load_pictures, free_pictures, open_window, start_music,
//               reset_effects
//   One frame   compose_frame, handle_events, run_frame
//   Shutdown    shut_down
//   Signals     request_stop, install_stop_signals
#include "intro.h"

#include "draw/pixel.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* background_path = "res/back.dat";
constexpr const char* slide_paths[slide_count] = {
    "res/sl0.dat",  "res/sl1.dat",  "res/sl2.dat",  "res/sl3.dat",
    "res/sl4.dat",  "res/sl5.dat",  "res/sl6.dat",  "res/sl7.dat",
    "res/sl8.dat",  "res/sl9.dat",  "res/sl10.dat", "res/sl11.dat",
    "res/sl12.dat", "res/sl13.dat", "res/sl14.dat", "res/sl15.dat",
};
constexpr const char* music_path = "res/zozom.xm";

// The effects read frame_phase only as (phase / 2) mod 3, phase mod 250 and
// phase > 800. A step back by a multiple of 750 keeps all three, so far above
// 800 the phase is stepped back before it can overflow.
constexpr std::int32_t phase_wrap_above = 2'000'000'000;
constexpr std::int32_t phase_wrap_step = 750 * 2'000'000;

volatile std::sig_atomic_t stop_requested = 0;

void stop_signal_handler(int)
{
    stop_requested = 1;
}

} // namespace

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

static SDL_Surface* load_picture(const char* path, const char* cwd)
{
    SDL_RWops* stream = SDL_RWFromFile(path, "rb");
    SDL_Surface* picture = stream != nullptr ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (picture == nullptr)
        std::fprintf(stderr, "tavolin2: cannot load %s: %s (res/ is looked up in the folder "
                     "the intro was started from, %s)\n", path, SDL_GetError(), cwd);
    return picture;
}

// Slides by index, then the background.
void free_pictures(IntroState& s)
{
    for (SDL_Surface*& slide : s.slide_images) {
        SDL_FreeSurface(slide);
        slide = nullptr;
    }
    SDL_FreeSurface(s.background_image);
    s.background_image = nullptr;
}

// Every picture is tried, so one run names every missing or broken file.
bool load_pictures(IntroState& s)
{
    char cwd[4096] = ".";
    if (getcwd(cwd, sizeof cwd) == nullptr)
        cwd[0] = '.', cwd[1] = '\0';

    bool all_loaded = true;
    s.background_image = load_picture(background_path, cwd);
    all_loaded &= s.background_image != nullptr;
    for (int i = 0; i < slide_count; ++i) {
        s.slide_images[i] = load_picture(slide_paths[i], cwd);
        all_loaded &= s.slide_images[i] != nullptr;
    }
    if (!all_loaded)
        free_pictures(s);
    return all_loaded;
}

bool open_window(IntroState& s)
{
    install_stop_signals();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    SDL_ShowCursor(0);
    SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "tavolin2: cannot open a 320x240 16-bit window: %s\n",
                     SDL_GetError());
        free_pictures(s);
        SDL_Quit();
        return false;
    }
    SDL_WM_SetCaption("Tavolin 2", nullptr);
    attach_screen(window);
    return true;
}

void start_music(IntroState& s)
{
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) < 0) {
        std::fprintf(stderr, "tavolin2: no audio (%s); running without music\n",
                     Mix_GetError());
        return;
    }
    s.music = Mix_LoadMUS(music_path);
    if (s.music == nullptr) {
        std::fprintf(stderr, "tavolin2: cannot load %s (%s); running without music\n",
                     music_path, Mix_GetError());
        return;
    }
    Mix_PlayMusic(s.music, -1);
}

void reset_effects(IntroState& s)
{
    const IntroState start;
    s.background_rect = start.background_rect;
    s.slide_rect = start.slide_rect;
    s.running = start.running;
    s.frame_phase = start.frame_phase;
    reset_scroller(s.scroller);
    reset_slideshow(s.slideshow);
}

//-----------------------------------------------------------------------------
// One frame
//-----------------------------------------------------------------------------

void compose_frame(IntroState& s)
{
    if (s.frame_phase > phase_wrap_above)
        s.frame_phase -= phase_wrap_step;
    s.frame_phase += 2;

    if (s.background_image != nullptr)
        SDL_UpperBlit(s.background_image, nullptr, screen, &s.background_rect);
    if (s.frame_phase > 800)
        slideshow_step(s.slideshow, s.slide_images, s.slide_rect);
    if ((s.frame_phase / 2) % scroll_step == 0)
        stamp_glyph(s.scroller);

    const bool must_lock = SDL_MUSTLOCK(screen);
    if (must_lock && SDL_LockSurface(screen) < 0)
        return;
    scroll_and_draw(s.scroller, s.frame_phase);
    if (must_lock)
        SDL_UnlockSurface(screen);
}

static void stop_intro(IntroState& s)
{
    Mix_HaltMusic();
    s.running = false;
}

void handle_events(IntroState& s)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
            stop_intro(s);
    }
    if (stop_requested) {
        stop_requested = 0;
        stop_intro(s);
    }
}

void run_frame(IntroState& s)
{
    compose_frame(s);
    handle_events(s);
    SDL_Flip(screen);
}

//-----------------------------------------------------------------------------
// Shutdown
//-----------------------------------------------------------------------------

void shut_down(IntroState& s)
{
    free_pictures(s);
    if (s.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(s.music);
        s.music = nullptr;
    }
    Mix_CloseAudio();
    SDL_Quit();
    screen = nullptr;
}

//-----------------------------------------------------------------------------
// Signals
//-----------------------------------------------------------------------------

void request_stop()
{
    stop_requested = 1;
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT, which the loop ignores as the
// window's close request; handlers of our own keep both signals working.
void install_stop_signals()
{
    std::signal(SIGINT, stop_signal_handler);
    std::signal(SIGTERM, stop_signal_handler);
}
