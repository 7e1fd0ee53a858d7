// SPDX-License-Identifier: MIT
/* Preloaded into the intro by bench/measure.sh: wraps SDL_Flip and, at the
 * first flip, prints how long the process took to get there, measured from
 * FIRST_FLIP_T0 (CLOCK_REALTIME nanoseconds the script took just before it
 * started the program) and from the moment this shim was loaded. With
 * FIRST_FLIP_EXIT set the process ends right after that flip. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

struct SDL_Surface;

static struct timespec shim_loaded;

__attribute__((constructor)) static void note_load_time(void)
{
    clock_gettime(CLOCK_REALTIME, &shim_loaded);
}

static double ms_between(const struct timespec* a, const struct timespec* b)
{
    return (double)(b->tv_sec - a->tv_sec) * 1e3 + (double)(b->tv_nsec - a->tv_nsec) / 1e6;
}

int SDL_Flip(struct SDL_Surface* surface)
{
    static int (*real_flip)(struct SDL_Surface*);
    static int flips;
    if (real_flip == NULL)
        real_flip = (int (*)(struct SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    const int result = real_flip(surface);
    if (flips++ == 0) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const char* t0_text = getenv("FIRST_FLIP_T0");
        double since_launch = -1.0;
        if (t0_text != NULL) {
            const long long t0 = atoll(t0_text);
            const struct timespec launch = {(time_t)(t0 / 1000000000LL), (long)(t0 % 1000000000LL)};
            since_launch = ms_between(&launch, &now);
        }
        fprintf(stderr, "first_flip since_launch_ms=%.3f since_shim_ms=%.3f\n", since_launch,
                ms_between(&shim_loaded, &now));
        if (getenv("FIRST_FLIP_EXIT") != NULL)
            _exit(0);
    }
    return result;
}
