// The slide show: sixteen pictures at (10, 110), each fading in from alpha 1
// to 255 and back out to 0 before the next begins.
#pragma once

#include "intro.h"

void reset_slideshow(IntroState& s);
void slideshow_step(IntroState& s);
