// SPDX-License-Identifier: MIT
// What the intro hands to the module player: an XM whose structure holds
// together, checked before SDL_mixer sees a byte of it.
#pragma once

#include "load/media_file.h"

// True when file is an XM module of version 1.04 whose header counts are in
// range and whose patterns, instruments and samples all lie inside the file,
// every 16-bit sample a whole number of frames. Otherwise why says what is
// wrong. The player reads past the end of a sample that breaks these rules.
bool check_xm(const FileBytes& file, Why& why);
