// SPDX-License-Identifier: MIT
// The screen shim: shows the intro's one 320 x 240 video mode larger, as
// TAVOLIN2_SCREEN asks (big_screen.h), while the intro goes on drawing into a
// 320 x 240 surface of its own and reads no setting. It stands between the
// intro and SDL 1.2, as an LD_PRELOAD library on Linux and, on Windows, as the
// SDL DLL the intro imports, forwarding everything it does not wrap to the
// real one beside it. With the variable unset it only passes calls on.
//
// SDL_SetVideoMode opens the real screen instead - a window `scale` times the
// size, or fullscreen at the desktop's own size, so no display mode changes -
// and hands the intro a surface of the screen's pixel format, which every
// SDL_Flip and SDL_UpdateRect(s) copies onto the screen nearest-neighbour,
// whole multiples centred on black. SDL_GetVideoSurface answers with the
// intro's surface, and SDL_Quit frees it.
#include "big_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The real SDL's functions this file calls, found by name: the next library
// after this one on Linux, the renamed real DLL on Windows.
struct RealSdl {
    decltype(&SDL_SetVideoMode) set_video_mode;
    decltype(&SDL_GetVideoSurface) get_video_surface;
    decltype(&SDL_GetVideoInfo) get_video_info;
    decltype(&SDL_Flip) flip;
    decltype(&SDL_UpdateRect) update_rect;
    decltype(&SDL_UpdateRects) update_rects;
    decltype(&SDL_Quit) quit;
    decltype(&SDL_CreateRGBSurface) create_rgb_surface;
    decltype(&SDL_FreeSurface) free_surface;
    decltype(&SDL_FillRect) fill_rect;
    decltype(&SDL_LockSurface) lock_surface;
    decltype(&SDL_UnlockSurface) unlock_surface;
};

template <typename Function>
void find(Function& f, const char* name)
{
#ifdef _WIN32
    static HMODULE base = LoadLibraryA(TAVOLIN_SDL_BASE_DLL);
    f = base != nullptr ? reinterpret_cast<Function>(GetProcAddress(base, name)) : nullptr;
#else
    f = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
#endif
    if (f == nullptr) {
        // Nothing can go on without the library underneath.
        std::fprintf(stderr, "tavolin2: no %s in the SDL library underneath the screen shim\n",
                     name);
        std::abort();
    }
}

const RealSdl& real()
{
    static const RealSdl sdl = [] {
        RealSdl r{};
        find(r.set_video_mode, "SDL_SetVideoMode");
        find(r.get_video_surface, "SDL_GetVideoSurface");
        find(r.get_video_info, "SDL_GetVideoInfo");
        find(r.flip, "SDL_Flip");
        find(r.update_rect, "SDL_UpdateRect");
        find(r.update_rects, "SDL_UpdateRects");
        find(r.quit, "SDL_Quit");
        find(r.create_rgb_surface, "SDL_CreateRGBSurface");
        find(r.free_surface, "SDL_FreeSurface");
        find(r.fill_rect, "SDL_FillRect");
        find(r.lock_surface, "SDL_LockSurface");
        find(r.unlock_surface, "SDL_UnlockSurface");
        return r;
    }();
    return sdl;
}

// While a mode is shown larger: the intro's surface, the real screen, and
// where the picture sits on it.
struct Shown {
    SDL_Surface* picture = nullptr;
    SDL_Surface* screen = nullptr;
    int scale = 1, left = 0, top = 0;
};
Shown shown;

void drop_picture()
{
    if (shown.picture != nullptr)
        real().free_surface(shown.picture);
    shown = Shown{};
}

PixelArea area_of(const SDL_Surface* s)
{
    return {static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h};
}

// The desktop's size in pixels, before any mode is set; 0 x 0 when the
// driver cannot tell.
void desktop_size(int& w, int& h)
{
#ifdef _WIN32
    // Real pixels, not the ones Windows scales a program unaware of the
    // display's scaling by, so the blocks stay sharp at 125 % or 150 %.
    SetProcessDPIAware();
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
#else
    const SDL_VideoInfo* info = real().get_video_info();
    w = info != nullptr ? info->current_w : 0;
    h = info != nullptr ? info->current_h : 0;
#endif
}

// Asks for the borderless, desktop-sized screen fullscreen is here.
Uint32 fullscreen_flags(Uint32 flags)
{
#ifdef _WIN32
    // SDL 1.2's own fullscreen on Windows switches the display to the mode's
    // depth; a window without a frame covering the whole desktop does not.
    static char position[] = "SDL_VIDEO_WINDOW_POS=0,0";
    putenv(position);
    return (flags & ~SDL_FULLSCREEN) | SDL_NOFRAME;
#else
    return flags | SDL_FULLSCREEN;
#endif
}

// Copies a rectangle of the picture onto the screen and shows it there.
void show(int x, int y, int w, int h)
{
    SDL_Surface* screen = shown.screen;
    if (x == 0 && y == 0 && w == 0 && h == 0)
        w = shown.picture->w, h = shown.picture->h;
    if (SDL_MUSTLOCK(screen) && real().lock_surface(screen) < 0)
        return;
    blow_up(area_of(shown.picture), x, y, w, h, area_of(screen), shown.scale, shown.left, shown.top,
            screen->format->BytesPerPixel);
    if (SDL_MUSTLOCK(screen))
        real().unlock_surface(screen);
}

// The screen's rectangle a picture rectangle lands in, clipped to both.
SDL_Rect on_screen(int x, int y, int w, int h)
{
    if (x == 0 && y == 0 && w == 0 && h == 0)
        w = shown.picture->w, h = shown.picture->h;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, shown.picture->w), y1 = std::min(y + h, shown.picture->h);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {Sint16(shown.left + x0 * shown.scale), Sint16(shown.top + y0 * shown.scale),
            Uint16((x1 - x0) * shown.scale), Uint16((y1 - y0) * shown.scale)};
}

void update(int x, int y, int w, int h)
{
    show(x, y, w, h);
    const SDL_Rect r = on_screen(x, y, w, h);
    if (r.w > 0 && r.h > 0)
        real().update_rect(shown.screen, r.x, r.y, r.w, r.h);
}

} // namespace

extern "C" {

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    const RealSdl& sdl = real();
    drop_picture();
    const ScreenRequest request = screen_request(std::getenv(screen_variable));
    // OpenGL draws no surface to copy from.
    if ((!request.fullscreen && request.scale == 1) || (flags & SDL_OPENGL) != 0 || width <= 0
        || height <= 0)
        return sdl.set_video_mode(width, height, bpp, flags);

    int screen_w = width * request.scale, screen_h = height * request.scale;
    Uint32 screen_flags = flags & ~SDL_FULLSCREEN;
    if (request.fullscreen) {
        desktop_size(screen_w, screen_h);
        if (screen_w <= 0 || screen_h <= 0)
            return sdl.set_video_mode(width, height, bpp, flags);
        screen_flags = fullscreen_flags(flags);
    } else {
#ifdef _WIN32
        SetProcessDPIAware();
#endif
    }
    SDL_Surface* screen = sdl.set_video_mode(screen_w, screen_h, bpp, screen_flags);
    if (screen == nullptr)
        return nullptr;
    // A palette would have to be kept in step with the intro's; no such mode
    // is shown larger.
    if (screen->format->palette != nullptr)
        return sdl.set_video_mode(width, height, bpp, flags);

    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* picture = sdl.create_rgb_surface(SDL_SWSURFACE, width, height, f->BitsPerPixel,
                                                  f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (picture == nullptr)
        return nullptr;
    shown.picture = picture;
    shown.screen = screen;
    shown.scale = fullscreen_scale(screen->w, screen->h, width, height);
    if (!request.fullscreen && request.scale < shown.scale)
        shown.scale = request.scale;
    shown.left = (screen->w - width * shown.scale) / 2;
    shown.top = (screen->h - height * shown.scale) / 2;
    sdl.fill_rect(screen, nullptr, 0);
    sdl.update_rect(screen, 0, 0, 0, 0);
    return picture;
}

SDL_Surface* SDL_GetVideoSurface(void)
{
    return shown.picture != nullptr ? shown.picture : real().get_video_surface();
}

int SDL_Flip(SDL_Surface* surface)
{
    if (surface == nullptr || surface != shown.picture)
        return real().flip(surface);
    show(0, 0, 0, 0);
    if ((shown.screen->flags & SDL_DOUBLEBUF) != 0)
        return real().flip(shown.screen);
    const SDL_Rect r = on_screen(0, 0, 0, 0);
    real().update_rect(shown.screen, r.x, r.y, r.w, r.h);
    return 0;
}

void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    if (surface == nullptr || surface != shown.picture) {
        real().update_rect(surface, x, y, w, h);
        return;
    }
    update(x, y, int(w), int(h));
}

void SDL_UpdateRects(SDL_Surface* surface, int count, SDL_Rect* rects)
{
    if (surface == nullptr || surface != shown.picture) {
        real().update_rects(surface, count, rects);
        return;
    }
    for (int i = 0; i < count; ++i)
        update(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
}

void SDL_Quit(void)
{
    drop_picture();
    real().quit();
}

} // extern "C"
