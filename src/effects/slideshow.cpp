// The slide show. One slide is blended over the background with per-surface
// alpha; the fade turns after the blit, so both 0 and 255 are shown for a frame,
// and one slide lasts 510 frames.
#include "effects/slideshow.h"

void reset_slideshow(IntroState& s)
{
    s.fade_alpha = 1;
    s.fade_step = 1;
    s.fade_turns = 0;
}

void slideshow_step(IntroState& s)
{
    SDL_Surface* slide = s.slide_images[(s.fade_turns / 2) % slide_count];
    if (slide != nullptr) {
        SDL_SetAlpha(slide, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(s.fade_alpha & 0xff));
        SDL_UpperBlit(slide, nullptr, s.screen, &s.slide_rect);
    }

    if (unsigned(s.fade_alpha - 1) > 253u) {
        s.fade_step = -s.fade_step;
        s.fade_turns += 1;
    }
    s.fade_alpha += s.fade_step;
}
