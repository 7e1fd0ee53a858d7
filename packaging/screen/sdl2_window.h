// SPDX-License-Identifier: MIT
// SDL2's window under sdl12-compat, as the screen shim draws into it
// straight: SDL2's own records as far as they are read here (fixed in SDL2's
// ABI), its functions found in the SDL2 library sdl12-compat has loaded, and
// sdl2_window_showing, the window and its pixels where SDL2 renders in
// software into pixels of the 1.2 screen's format. The shim's tests read the
// shown pixels through it too.
#pragma once

#include "big_screen.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

struct Sdl2Format {
    Uint32 format;
    void* palette;
    Uint8 BitsPerPixel, BytesPerPixel, padding[2];
    Uint32 Rmask, Gmask, Bmask, Amask;
};
struct Sdl2Surface {
    Uint32 flags;
    Sdl2Format* format;
    int w, h, pitch;
    void* pixels;
};
struct Sdl2Rect {
    int x, y, w, h;
};
struct Sdl2RendererInfo {
    const char* name;
    Uint32 flags, num_texture_formats, texture_formats[16];
    int max_texture_width, max_texture_height;
};
struct RealSdl2 {
    void* (*window_from_id)(Uint32) = nullptr;
    Sdl2Surface* (*window_surface)(void*) = nullptr;
    int (*update_window_surface_rects)(void*, const Sdl2Rect*, int) = nullptr;
    void* (*renderer)(void*) = nullptr;
    int (*renderer_info)(void*, Sdl2RendererInfo*) = nullptr;
};

// Every function null where no SDL2 is loaded.
inline const RealSdl2& real_sdl2()
{
    static const RealSdl2 sdl2 = [] {
        RealSdl2 r;
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (lib == nullptr)
            return r;
        r.window_from_id =
            reinterpret_cast<decltype(r.window_from_id)>(dlsym(lib, "SDL_GetWindowFromID"));
        r.window_surface =
            reinterpret_cast<decltype(r.window_surface)>(dlsym(lib, "SDL_GetWindowSurface"));
        r.update_window_surface_rects = reinterpret_cast<decltype(r.update_window_surface_rects)>(
            dlsym(lib, "SDL_UpdateWindowSurfaceRects"));
        r.renderer = reinterpret_cast<decltype(r.renderer)>(dlsym(lib, "SDL_GetRenderer"));
        r.renderer_info =
            reinterpret_cast<decltype(r.renderer_info)>(dlsym(lib, "SDL_GetRendererInfo"));
        dlclose(lib);
        if (r.window_from_id == nullptr || r.window_surface == nullptr
            || r.update_window_surface_rects == nullptr || r.renderer == nullptr
            || r.renderer_info == nullptr)
            r = RealSdl2{};
        return r;
    }();
    return sdl2;
}

// SDL2's window showing the 1.2 screen `screen`, where SDL2 renders it with
// its software renderer into pixels of the screen's own size and format, and
// those pixels; nullptr otherwise.
inline void* sdl2_window_showing(const SDL_Surface* screen, PixelArea& pixels)
{
    const RealSdl2& sdl2 = real_sdl2();
    if (sdl2.window_from_id == nullptr)
        return nullptr;
    const SDL_PixelFormat* f = screen->format;
    // sdl12-compat keeps one window; the newest has the highest number.
    for (Uint32 id = 64; id >= 1; --id) {
        void* window = sdl2.window_from_id(id);
        if (window == nullptr)
            continue;
        void* renderer = sdl2.renderer(window);
        Sdl2RendererInfo info{};
        if (renderer == nullptr || sdl2.renderer_info(renderer, &info) != 0 || info.name == nullptr
            || std::strcmp(info.name, "software") != 0)
            return nullptr;
        const Sdl2Surface* surface = sdl2.window_surface(window);
        if (surface == nullptr || surface->w != screen->w || surface->h != screen->h
            || surface->format == nullptr || surface->format->BytesPerPixel != f->BytesPerPixel
            || surface->format->Rmask != f->Rmask || surface->format->Gmask != f->Gmask
            || surface->format->Bmask != f->Bmask)
            return nullptr;
        pixels = {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w,
                  surface->h};
        return window;
    }
    return nullptr;
}
