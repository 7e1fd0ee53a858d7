// SPDX-License-Identifier: MIT
// The fuzz target "picture": the bytes go the way each of the intro's pictures
// goes. The header check and the mend (load/bmp_check.h), as a slide and, at
// the window's size, as the background; then SDL 1.2's BMP loader reading
// from memory, the check of the surface it made, and the conversion to the
// format the picture is drawn from - the screen's 5-6-5 16 bits for the
// background, 24-bit RGB for a slide. SDL is built with the sanitizers
// (scripts/fuzz-deps.sh) and runs on its dummy video driver.
#include "geometry.h"
#include "load/bmp_check.h"
#include "load/media_file.h"
#include "load/picture_format.h"
#include "owned_input.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

SDL_Surface* screen = nullptr;

void load_as(const std::uint8_t* data, std::size_t size, PictureRole role)
{
    FileBytes file = owned_input(data, size);
    Why why;
    if (check_bmp(file, role, why) && mend_bmp(file, why)) {
        SDL_Surface* picture = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data, int(file.size)), 1);
        if (picture != nullptr && check_loaded_picture(picture, file, why)) {
            SDL_Surface* drawn = role == PictureRole::background
                                   ? as_background(picture, screen->format)
                                   : as_slide(picture);
            if (drawn != picture)
                SDL_FreeSurface(drawn);
        }
        SDL_FreeSurface(picture);
    }
    free_media_file(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        std::abort();
    screen = SDL_SetVideoMode(window_width, window_height, window_bits, 0);
    if (screen == nullptr || screen->format->BitsPerPixel != 16 || screen->format->Gmask != 0x07e0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    load_as(data, size, PictureRole::slide);
    load_as(data, size, PictureRole::background);
    return 0;
}
