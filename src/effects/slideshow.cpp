// SPDX-License-Identifier: MIT
// The slide show. One slide is blended over the background with per-surface
// alpha; the fade turns after the blit, so both 0 and fade_peak are shown for a
// frame, and one slide lasts frames_per_slide frames (schedule.h).
#include "effects/slideshow.h"

#include "draw/pixel.h"
#include "schedule.h"

void reset_slideshow(SlideShow& show)
{
    show = {};
}

int slideshow_step(SlideShow& show, const SlideImages& slides, SDL_Rect& where)
{
    SDL_Surface* slide = slides[(show.fade_turns / 2) % slide_count];
    int drawn = 0;
    if (slide != nullptr) {
        SDL_SetAlpha(slide, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(show.fade_alpha & 0xff));
        drawn = SDL_UpperBlit(slide, nullptr, screen, &where);
    }

    if (unsigned(show.fade_alpha - 1) > unsigned(fade_peak - 2)) {
        show.fade_step = -show.fade_step;
        show.fade_turns += 1;
    }
    show.fade_alpha += show.fade_step;
    return drawn;
}
