// SPDX-License-Identifier: MIT
// The running intro's one record and the steps of its life: start-up, one
// frame, shutdown. main() strings them together; tests call them one by one.
#pragma once

#include "effects/scroller.h"
#include "effects/slideshow.h"
#include "geometry.h"
#include "load/media_file.h"
#include "schedule.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>

// The window itself is the pixel layer's process-wide screen (draw/pixel.h).
// Every initialiser is the field's start value; reset_effects goes back to
// them for the frame's fields and the effects, and leaves the media and the
// once-a-run flag as they are.
struct IntroState {
    // media
    SDL_Surface* background_image = nullptr;
    SlideImages slide_images = {};
    Mix_Music* music = nullptr;
    // The module's bytes and the stream over them stay until the music is freed.
    FileBytes music_file;
    SDL_RWops* music_stream = nullptr;
    bool blit_failure_reported = false; // once a run
    // the frame
    SDL_Rect background_rect = {0, 0, 0, 0};
    SDL_Rect slide_rect = {slide_x, slide_y, 0, 0};
    bool running = true;
    std::int32_t frame_phase = start_phase;

    ScrollerState scroller;
    SlideShow slideshow;
};

// Start-up. Loads the seventeen pictures, each checked before and after SDL
// loads it; on failure prints one line per bad file on stderr and returns
// false, with nothing left loaded. A stop asked for while loading also returns
// false, quietly (stop_pending tells).
bool load_pictures(IntroState& s);
// Frees the slides by index, then the background, and forgets them; the tests
// free their own pictures with it too.
void free_pictures(IntroState& s);
// Opens the library and the window and captures its pixel layout; prints one
// line and returns false when no window can be had, or when SDL could only
// pick a driver that shows no window and none was asked for.
bool open_window(IntroState& s);
// Brings the background to the screen's format and the slides to the slide
// format (load/picture_format.h); after open_window, before the first frame.
// False, with one line and nothing left loaded, when memory runs out.
bool prepare_pictures(IntroState& s);
// One frame every 40 ms, 25 a second: main sleeps the period after each frame,
// and the video renderer gives each frame as long.
constexpr int frame_period_ms = 40;
constexpr int frames_per_second = 1000 / frame_period_ms;
static_assert(frames_per_second * frame_period_ms == 1000, "a whole number of frames a second");
// The module, under the folder the intro runs in.
constexpr const char* music_path = "res/zozom.xm";
// The mixer as the intro opens it: 22,050 Hz, signed 16-bit little-endian
// stereo, 1,024-frame buffers. The video renderer opens it the same way.
constexpr int mix_rate = 22050;
constexpr Uint16 mix_format = AUDIO_S16LSB;
constexpr int mix_channels = 2;
constexpr int mix_buffer_frames = 1024;
// Reads the module whole, checks it is a sound XM module and hands it to
// SDL_mixer's module player alone; after Mix_OpenAudio. False, with the reason
// in why and nothing left loaded, when it cannot be read or loaded, or, with
// refused set, when the check turns it down.
bool load_music(IntroState& s, Why& why, bool& refused);
// Halts and frees the music and the module's bytes; the mixer stays open.
void free_music(IntroState& s);
// Opens audio and starts the module looping; the intro goes on silent (with one
// warning line) when either fails, or when the file is not a sound XM module.
// Only the module player ever reads the file.
void start_music(IntroState& s);
// Effect tables and every start value, as before the first frame: the sine
// table built, the strip empty, the first slide at alpha 1, the cursor at the
// text's start, and the phase, the rectangles and running as IntroState starts
// them. The media are left as they are.
void reset_effects(IntroState& s);

// One frame without the flip and the delay: phase, background, slide, stamp,
// scroller.
void compose_frame(IntroState& s);
// Drains the event queue; ESC (or SIGINT/SIGTERM) halts the music and clears
// running. Everything else, the window's close request included, is ignored.
void handle_events(IntroState& s);
// compose_frame, handle_events and the flip: all of a frame but the sleep.
void run_frame(IntroState& s);

// Frees the slides by index, then the background, releases the music and
// shuts the library down.
void shut_down(IntroState& s);

// Ask the frame loop to end as ESC would; safe to call from a signal handler.
void request_stop();
// True once a stop was asked for and the frame loop has not yet taken it.
bool stop_pending();
// Route SIGINT, SIGTERM and SIGHUP to request_stop and ignore SIGPIPE, so a
// warning written to a pipe nobody reads is dropped. Runs first thing in
// main: before loading, which a stop may cut short, and before SDL_Init,
// which only claims signals that still have their default handler.
void install_stop_signals();
// Puts /dev/null on whichever of descriptors 0 to 2 is closed, so that no
// file the intro or a library opens (the X connection) takes their place and
// receives its warnings.
void guard_standard_streams();
