// The running intro's one record and the steps of its life: start-up, one
// frame, shutdown. main() strings them together; tests call them one by one.
#pragma once

#include "effects/scroller.h"
#include "effects/slideshow.h"
#include "geometry.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>

// The window itself is the pixel layer's process-wide screen (draw/pixel.h).
// Every initialiser is the field's start value; reset_effects goes back to them.
struct IntroState {
    // media
    SDL_Surface* background_image = nullptr;
    SlideImages slide_images = {};
    Mix_Music* music = nullptr;
    SDL_Rect background_rect = {0, 0, 0, 0};
    SDL_Rect slide_rect = {slide_x, slide_y, 0, 0};
    bool running = true;
    std::int32_t frame_phase = 251;

    ScrollerState scroller;
    SlideShow slideshow;
};

// Start-up. Loads the seventeen pictures; on failure prints one line per bad
// file on stderr and returns false, with nothing left loaded.
bool load_pictures(IntroState& s);
// Frees the slides by index, then the background, and forgets them; the tests
// free their own pictures with it too.
void free_pictures(IntroState& s);
// Opens the library and the window and captures its pixel layout; prints one
// line and returns false when no window can be had.
bool open_window(IntroState& s);
// Opens audio and starts the module looping; the intro goes on silent (with one
// warning line) when either fails.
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
// Route SIGINT and SIGTERM to request_stop. Must run before SDL_Init, which
// only claims signals that still have their default handler.
void install_stop_signals();
