// SPDX-License-Identifier: MIT
/* SDL 1.2's clock and delay for the browser, in the slot of the dummy timer.
 *
 * SDL_Delay yields to the browser through emscripten_sleep (the program is
 * linked with ASYNCIFY), so a program's own frame loop with its delay runs
 * unchanged while the page keeps drawing, playing and taking keys.
 * Module.delayOverride, when a page sets it, replaces every delay's length
 * in milliseconds (tests set 0 to run frames as fast as the browser lets
 * them). Timer callbacks need a thread and are not offered. */
#include "SDL_config.h"

#include "SDL_timer.h"
#include "timer/SDL_timer_c.h"

#include <emscripten.h>

EM_JS(int, web_delay_length, (int ms), {
    var override = Module['delayOverride'];
    return typeof override == 'number' ? override : ms;
});

static double start_ms;

void SDL_StartTicks(void)
{
    start_ms = emscripten_get_now();
}

Uint32 SDL_GetTicks(void)
{
    return (Uint32)(emscripten_get_now() - start_ms);
}

void SDL_Delay(Uint32 ms)
{
    emscripten_sleep(web_delay_length((int)ms));
}

int SDL_SYS_TimerInit(void)
{
    SDL_SetError("Timers need threads, which the browser build has not");
    return -1;
}

void SDL_SYS_TimerQuit(void) {}

int SDL_SYS_StartTimer(void)
{
    SDL_SetError("Timers need threads, which the browser build has not");
    return -1;
}

void SDL_SYS_StopTimer(void) {}
