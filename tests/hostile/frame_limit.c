// SPDX-License-Identifier: MIT
/* Preloaded into the real program by the valgrind test: counts the frames
 * shown and, after TAVOLIN_FRAME_LIMIT of them, sends the program the SIGTERM
 * a desktop would, so the run ends through its ordinary stop path after a
 * known number of frames. At exit the count goes to TAVOLIN_FRAME_COUNT_FILE.
 * The main loop's pause between frames is skipped, so the frames come back to
 * back as in the in-process long runs. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

static long frames_shown;
static long frame_limit = -1;

int SDL_Flip(SDL_Surface* surface)
{
    static int (*real_flip)(SDL_Surface*);
    if (real_flip == NULL) {
        real_flip = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        const char* limit = getenv("TAVOLIN_FRAME_LIMIT");
        frame_limit = limit != NULL ? atol(limit) : -1;
    }
    const int result = real_flip(surface);
    if (++frames_shown == frame_limit)
        raise(SIGTERM);
    return result;
}

/* The frame pause is the one SDL_Delay on the main thread; the mixer's
 * thread keeps its own pace. */
void SDL_Delay(Uint32 ms)
{
    static void (*real_delay)(Uint32);
    if (syscall(SYS_gettid) == getpid())
        return;
    if (real_delay == NULL)
        real_delay = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    real_delay(ms);
}

__attribute__((destructor)) static void report_frames(void)
{
    const char* path = getenv("TAVOLIN_FRAME_COUNT_FILE");
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out != NULL) {
        fprintf(out, "%ld\n", frames_shown);
        fclose(out);
    }
}
