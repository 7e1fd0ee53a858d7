// Tavolin 2: a background, sixteen slides that cross-fade at (10, 110) and a
// sine-wave scroller, to a looping XM soundtrack, until ESC.
#include "effects/scroller.h"
#include "intro.h"

int main(int, char*[])
{
    // Initialization
    IntroState s;
    build_sine_table(s);
    clear_scroll_grid(s);
    s.frame_phase = 251;
    if (!load_pictures(s))
        return 1;
    if (!open_window(s))
        return 1;
    start_music(s);
    reset_effects(s);

    // Main loop
    while (s.running) {
        run_frame(s);
        SDL_Delay(40);
    }

    // De-initialization
    shut_down(s);
    return 0;
}
