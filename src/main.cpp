// SPDX-License-Identifier: MIT
// Tavolin 2: a background, sixteen slides that cross-fade at (10, 110) and a
// sine-wave scroller, to a looping XM soundtrack, until ESC.
#include "intro.h"

int main(int, char*[])
{
    // Initialization
    guard_standard_streams();
    install_stop_signals();
    IntroState s;
    reset_effects(s);
    if (!load_pictures(s))
        return stop_pending() ? 0 : 1;
    if (!open_window(s) || !prepare_pictures(s))
        return 1;
    start_music(s);

    // Main loop
    while (s.running) {
        run_frame(s);
        SDL_Delay(frame_period_ms);
    }

    // De-initialization
    shut_down(s);
    return 0;
}
