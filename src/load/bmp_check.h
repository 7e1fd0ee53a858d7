// SPDX-License-Identifier: MIT
// What the intro accepts as a picture, judged from the BMP's header before
// SDL's loader sees the file and mended in memory where the two SDLs would
// read it differently, then judged again from the surface it loaded.
#pragma once

#include "load/media_file.h"

#include <SDL.h>

enum class PictureRole { background, slide };

// True when the file is a BMP the intro can use in that role: a width and a
// height that are not zero and fit the window (the background exactly the
// window's size), a depth and a palette SDL reads, colour masks both SDLs read
// alike, a header that ends before its pixels begin, and the pixels it
// declares inside the file (run-length ones at least starting there).
// Otherwise why says what is wrong.
bool check_bmp(const FileBytes& file, PictureRole role, Why& why);
// For a file check_bmp accepted: rewrites in memory a picture the two SDLs
// read differently into the form both read alike. A palette picture whose
// header is longer than 40 bytes gets a 40-byte one, and so does a picture
// with colour masks whose header of 41 to 51 or 64 bytes is padding past
// them; run-length pixels are decoded to 8 bits a pixel. The file may move to new memory (malloc'd,
// as read_media_file's); false, with why, when it cannot be mended.
bool mend_bmp(FileBytes& file, Why& why);
// The loaded surface must be the size its header declared.
bool check_loaded_picture(const SDL_Surface* picture, const FileBytes& file, Why& why);
