// SPDX-License-Identifier: MIT
// The intro shell: loading the pictures, opening the window and the audio,
// one frame in its fixed order, the event drain, and shutdown.
//
// Index
//   Start-up    load_pictures, free_pictures, open_window, prepare_pictures,
//               load_music, start_music, reset_effects
//   One frame   compose_frame, handle_events, run_frame
//   Shutdown    shut_down
//   Process     request_stop, stop_pending, install_stop_signals,
//               guard_standard_streams
#include "intro.h"

#include "draw/pixel.h"
#include "load/bmp_check.h"
#include "load/picture_format.h"
#include "load/xm_check.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* res_folder = "res/";
constexpr const char* background_path = "res/back.dat";
constexpr const char* slide_paths[slide_count] = {
    "res/sl0.dat",  "res/sl1.dat",  "res/sl2.dat",  "res/sl3.dat",  "res/sl4.dat",  "res/sl5.dat",
    "res/sl6.dat",  "res/sl7.dat",  "res/sl8.dat",  "res/sl9.dat",  "res/sl10.dat", "res/sl11.dat",
    "res/sl12.dat", "res/sl13.dat", "res/sl14.dat", "res/sl15.dat",
};

// No picture the window can show needs more than a megabyte (320 x 240 at 32
// bits is 300 KB); a module of 64 MB is far beyond any tracker's.
constexpr std::size_t picture_file_limit = 1 << 20;
constexpr std::size_t module_file_limit = 64 << 20;

// Drivers SDL falls back to when there is no display: they show the user no
// window (text art on the terminal, or nothing at all).
constexpr const char* windowless_drivers[] = {"dummy", "offscreen", "evdev", "aalib", "caca"};

// The effects read frame_phase only as (phase / phase_step) mod scroll_step,
// phase mod sine_entries and phase > slides_after_phase (schedule.h). A step
// back by a multiple of 750 keeps all three, so far above slides_after_phase
// the phase is stepped back before it can overflow.
constexpr std::int32_t phase_wrap_above = 2'000'000'000;
constexpr std::int32_t phase_wrap_step = 750 * 2'000'000;
static_assert(phase_wrap_step % sine_entries == 0
                  && phase_wrap_step % (phase_step * scroll_step) == 0,
              "stepping the phase back keeps the wave's phase and the stamping rhythm");
static_assert(phase_wrap_above - phase_wrap_step > slides_after_phase,
              "stepping the phase back keeps the slide show running");

volatile std::sig_atomic_t stop_requested = 0;

void stop_signal_handler(int)
{
    stop_requested = 1;
}

} // namespace

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

// cwd is the start folder as the line names it: ", /its/path", or what is
// known of it when it has no path.
static void report_picture(const char* path, const char* why, const char* cwd)
{
    std::fprintf(stderr,
                 "tavolin2: cannot load %s: %s (res/ is looked up in the folder "
                 "the intro was started from%s)\n",
                 path, why, cwd);
}

// The start folder for the lines: its path; or, when it has been deleted
// since, that it no longer exists.
static void name_start_folder(char* cwd, std::size_t size)
{
    std::strcpy(cwd, ", ");
    if (getcwd(cwd + 2, size - 2) != nullptr)
        return;
    std::snprintf(cwd, size, "%s", errno == ENOENT ? ", which no longer exists" : "");
}

// Without a res/ folder no file in it can load: one line says so, not one
// for each file.
static bool res_folder_here(const char* cwd)
{
    struct stat st;
    const char* why = stat("res", &st) != 0 ? std::strerror(errno)
                    : !S_ISDIR(st.st_mode)  ? "not a folder"
                                            : nullptr;
    if (why != nullptr)
        report_picture(res_folder, why, cwd);
    return why == nullptr;
}

// The file is read, its header checked and mended first; SDL loads it from
// those bytes, and its size is checked again on the surface it made.
static SDL_Surface* load_picture(const char* path, PictureRole role, const char* cwd)
{
    FileBytes file;
    Why why;
    if (!read_media_file(path, picture_file_limit, file, why) || !check_bmp(file, role, why)
        || !mend_bmp(file, why)) {
        free_media_file(file);
        report_picture(path, why.text, cwd);
        return nullptr;
    }
    SDL_Surface* picture = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data, int(file.size)), 1);
    if (picture == nullptr)
        report_picture(path, SDL_GetError(), cwd);
    else if (!check_loaded_picture(picture, file, why)) {
        report_picture(path, why.text, cwd);
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
    free_media_file(file);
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

// Every picture is tried, so one run names every missing or broken file; a
// stop cuts the loading short.
bool load_pictures(IntroState& s)
{
    char cwd[4096];
    name_start_folder(cwd, sizeof cwd);
    if (!res_folder_here(cwd))
        return false;

    bool all_loaded = true;
    s.background_image = load_picture(background_path, PictureRole::background, cwd);
    all_loaded &= s.background_image != nullptr;
    for (int i = 0; i < slide_count && !stop_pending(); ++i) {
        s.slide_images[i] = load_picture(slide_paths[i], PictureRole::slide, cwd);
        all_loaded &= s.slide_images[i] != nullptr;
    }
    if (!all_loaded || stop_pending()) {
        free_pictures(s);
        return false;
    }
    return true;
}

static bool driver_shows_no_window(const char* driver)
{
    for (const char* name : windowless_drivers)
        if (std::strcmp(driver, name) == 0)
            return true;
    return false;
}

// A windowless driver is fine when asked for (the tests ask for "dummy"); one
// SDL fell back to by itself means there is no display.
static bool no_display(char* driver, int driver_size)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0')
        return false;
    if (SDL_VideoDriverName(driver, driver_size) == nullptr)
        return false;
    return driver_shows_no_window(driver);
}

static void close_window_failed(IntroState& s)
{
    free_pictures(s);
    SDL_Quit();
    screen = nullptr;
}

bool open_window(IntroState& s)
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    char driver[32] = "";
    if (no_display(driver, sizeof driver)) {
        // After SDL_Quit: the text-art drivers give the terminal back only then.
        close_window_failed(s);
        std::fprintf(stderr,
                     "tavolin2: no display to open a window on (SDL found only its "
                     "windowless \"%s\" video driver)\n",
                     driver);
        return false;
    }
    SDL_ShowCursor(0);
    SDL_Surface* window = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "tavolin2: cannot open a 320x240 16-bit window: %s\n", SDL_GetError());
        close_window_failed(s);
        return false;
    }
    SDL_WM_SetCaption("Tavolin 2", nullptr);
    attach_screen(window);
    return true;
}

// Replaces picture by its converted copy; false when none could be made.
static bool convert_picture(SDL_Surface*& picture, SDL_Surface* converted)
{
    if (converted == nullptr)
        return false;
    if (converted != picture) {
        SDL_FreeSurface(picture);
        picture = converted;
    }
    return true;
}

bool prepare_pictures(IntroState& s)
{
    bool ok =
        convert_picture(s.background_image, as_background(s.background_image, screen->format));
    for (SDL_Surface*& slide : s.slide_images)
        ok = ok && convert_picture(slide, as_slide(slide));
    if (!ok) {
        std::fprintf(stderr, "tavolin2: no memory for the pictures: %s\n", SDL_GetError());
        close_window_failed(s);
    }
    return ok;
}

static void warn_silent(const char* what, const char* why)
{
    std::fprintf(stderr, "tavolin2: %s %s (%s); running without music\n", what, music_path, why);
}

void free_music(IntroState& s)
{
    if (s.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(s.music);
        s.music = nullptr;
    }
    if (s.music_stream != nullptr) {
        SDL_RWclose(s.music_stream);
        s.music_stream = nullptr;
    }
    free_media_file(s.music_file);
}

// Told the type, SDL_mixer hands the file to its module player alone: no MP3,
// Ogg or MIDI decoder guesses at it.
bool load_music(IntroState& s, Why& why, bool& refused)
{
    refused = false;
    if (!read_media_file(music_path, module_file_limit, s.music_file, why))
        return false;
    if (!check_xm(s.music_file, why) || mend_xm(s.music_file, why) == XmMend::refused) {
        refused = true;
        free_music(s);
        return false;
    }
    s.music_stream = SDL_RWFromConstMem(s.music_file.data, int(s.music_file.size));
    s.music = Mix_LoadMUSType_RW(s.music_stream, MUS_MOD, 0);
    if (s.music == nullptr) {
        std::snprintf(why.text, sizeof why.text, "%s", Mix_GetError());
        free_music(s);
        return false;
    }
    return true;
}

void start_music(IntroState& s)
{
    if (Mix_OpenAudio(mix_rate, mix_format, mix_channels, mix_buffer_frames) < 0) {
        std::fprintf(stderr, "tavolin2: no audio (%s); running without music\n", Mix_GetError());
        return;
    }
    Why why;
    bool refused = false;
    if (!load_music(s, why, refused)) {
        warn_silent(refused ? "cannot play" : "cannot load", why.text);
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

// Once a run: a picture that cannot be drawn will not be drawn next frame
// either.
static void report_blit_failure(IntroState& s)
{
    if (!s.blit_failure_reported)
        std::fprintf(stderr, "tavolin2: cannot draw a picture: %s\n", SDL_GetError());
    s.blit_failure_reported = true;
}

void compose_frame(IntroState& s)
{
    if (s.frame_phase > phase_wrap_above)
        s.frame_phase -= phase_wrap_step;
    s.frame_phase += phase_step;

    int drawn = 0;
    if (s.background_image != nullptr)
        drawn |= SDL_UpperBlit(s.background_image, nullptr, screen, &s.background_rect);
    if (s.frame_phase > slides_after_phase)
        drawn |= slideshow_step(s.slideshow, s.slide_images, s.slide_rect);
    if (drawn < 0)
        report_blit_failure(s);
    if ((s.frame_phase / phase_step) % scroll_step == 0)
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
    free_music(s);
    Mix_CloseAudio();
    SDL_Quit();
    screen = nullptr;
}

//-----------------------------------------------------------------------------
// Process
//-----------------------------------------------------------------------------

void request_stop()
{
    stop_requested = 1;
}

bool stop_pending()
{
    return stop_requested != 0;
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT, which the loop ignores as the
// window's close request; handlers of our own keep both signals working.
void install_stop_signals()
{
    std::signal(SIGINT, stop_signal_handler);
    std::signal(SIGTERM, stop_signal_handler);
#ifndef _WIN32
    std::signal(SIGHUP, stop_signal_handler);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// open() returns the lowest free descriptor: it fills the closed ones among
// 0 to 2 in turn, and the first it returns above 2 is not needed.
void guard_standard_streams()
{
#ifndef _WIN32
    for (;;) {
        const int fd = open("/dev/null", O_RDWR);
        if (fd < 0)
            return;
        if (fd > 2) {
            close(fd);
            return;
        }
    }
#endif
}
