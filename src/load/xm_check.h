// SPDX-License-Identifier: MIT
// What the intro hands to the module player: an XM whose structure holds
// together, checked before SDL_mixer sees a byte of it, and mended where the
// player would read out of bounds on what trackers play.
#pragma once

#include "load/media_file.h"

// True when file is an XM module of version 1.04 whose header counts are in
// range and whose patterns, instruments and samples all lie inside the file,
// every 16-bit sample a whole number of frames. Otherwise why says what is
// wrong. The player reads past the end of a sample that breaks these rules.
bool check_xm(const FileBytes& file, Why& why);

enum class XmMend { untouched, mended, refused };

// For a module check_xm accepted: rewrites in memory what the module player
// reads out of bounds on, into what plays as trackers play it. A note that
// selects no sample plays nothing (its instrument gains a silent sample); a
// jump past the song's end in a row that breaks goes to the restart position;
// a ping-pong loop of one frame loops forward, of none not at all; envelope
// points, counts and values, Lxx, relative notes and slides are kept to what
// the player holds; name bytes its format probe would shift into the sign bit
// lose their top bit. A module with none of these stays byte for byte as it is. The file may move
// to new memory (malloc'd, as read_media_file's). refused, with why, when a fault cannot be mended:
// an instrument of 16 samples has no room for a 17th.
XmMend mend_xm(FileBytes& file, Why& why);
