// SPDX-License-Identifier: MIT
// The screen shim: shows the intro's one 320 x 240 video mode larger, as
// TAVOLIN2_SCREEN asks (big_screen.h), while the intro goes on drawing into a
// 320 x 240 surface of its own and reads no setting. It stands between the
// intro and SDL 1.2, as an LD_PRELOAD library on Linux and, on Windows, as the
// SDL DLL the intro imports, forwarding everything it does not wrap to the
// real one beside it. With the variable unset it only passes calls on, but
// for the guards of the display below.
//
// SDL_SetVideoMode opens the real screen instead - a window `scale` times the
// size, or fullscreen at the desktop's own size, so no display mode changes -
// at the display's own depth, so SDL converts nothing, and hands the intro a
// surface of the mode it asked for. Every SDL_Flip copies what changed since
// the last one onto the screen nearest-neighbour (each intro pixel converted
// once, its lines repeated), whole multiples centred on black, and sends only
// that on; SDL_UpdateRect(s) copies its rectangles. The time this takes, the
// time SDL takes over the events and what SDL_Delay takes past its time
// (sdl12-compat shows the screen there) come off the intro's next SDL_Delay,
// so the frames a second are the plain window's. On sdl12-compat rendering in
// software the shim draws into SDL2's window's own pixels and sends the bands
// on itself, as sdl12-compat would redraw and send the whole screen. SDL_GetVideoSurface answers
// with the intro's surface, and SDL_Quit frees it.
//
// On X11 it also guards the display, whether or not anything is scaled: with
// no display at all and no driver asked for, SDL_Init gets the windowless
// dummy driver, which the intro refuses in its one line, instead of classic
// SDL trying its text-art drivers on the terminal; a display lost mid-run ends
// the intro with status 1 and one line rather than Xlib's two. Classic SDL's
// fullscreen is a borderless desktop-sized window the window manager is asked
// to make fullscreen (EWMH), as sdl12-compat's is, rather than its own
// override-redirect window and grabs. On Windows it tells the launcher when
// the intro exits by itself (DllMain), which under wine tells an intro ended
// by its lost display from one that ended well.
//
// Index
//   The real SDL       RealSdl, find, real
//   The X11 display    RealX, ask_fullscreen, display_lost, guard_display
//   sdl12-compat's window  compat_window
//   The screen         Shown, the lookup table, show, send, present
//   The wrapped calls  SDL_Init ... SDL_Quit, DllMain
#include "big_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include "sdl2_window.h"

#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

//-----------------------------------------------------------------------------
// The real SDL
//-----------------------------------------------------------------------------

// The real SDL's functions this file calls, found by name: the next library
// after this one on Linux, the renamed real DLL on Windows.
struct RealSdl {
    decltype(&SDL_Init) init;
    decltype(&SDL_InitSubSystem) init_sub_system;
    decltype(&SDL_SetVideoMode) set_video_mode;
    decltype(&SDL_GetVideoSurface) get_video_surface;
    decltype(&SDL_GetVideoInfo) get_video_info;
    decltype(&SDL_Flip) flip;
    decltype(&SDL_UpdateRect) update_rect;
    decltype(&SDL_UpdateRects) update_rects;
    decltype(&SDL_Delay) delay;
    decltype(&SDL_PollEvent) poll_event;
    decltype(&SDL_PumpEvents) pump_events;
    decltype(&SDL_Quit) quit;
    decltype(&SDL_CreateRGBSurface) create_rgb_surface;
    decltype(&SDL_FreeSurface) free_surface;
    decltype(&SDL_FillRect) fill_rect;
    decltype(&SDL_UpperBlit) blit;
    decltype(&SDL_LockSurface) lock_surface;
    decltype(&SDL_UnlockSurface) unlock_surface;
    decltype(&SDL_Linked_Version) linked_version;
    decltype(&SDL_GetWMInfo) get_wm_info;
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
        find(r.init, "SDL_Init");
        find(r.init_sub_system, "SDL_InitSubSystem");
        find(r.set_video_mode, "SDL_SetVideoMode");
        find(r.get_video_surface, "SDL_GetVideoSurface");
        find(r.get_video_info, "SDL_GetVideoInfo");
        find(r.flip, "SDL_Flip");
        find(r.update_rect, "SDL_UpdateRect");
        find(r.update_rects, "SDL_UpdateRects");
        find(r.delay, "SDL_Delay");
        find(r.poll_event, "SDL_PollEvent");
        find(r.pump_events, "SDL_PumpEvents");
        find(r.quit, "SDL_Quit");
        find(r.create_rgb_surface, "SDL_CreateRGBSurface");
        find(r.free_surface, "SDL_FreeSurface");
        find(r.fill_rect, "SDL_FillRect");
        find(r.blit, "SDL_UpperBlit");
        find(r.lock_surface, "SDL_LockSurface");
        find(r.unlock_surface, "SDL_UnlockSurface");
        find(r.linked_version, "SDL_Linked_Version");
        find(r.get_wm_info, "SDL_GetWMInfo");
        return r;
    }();
    return sdl;
}

#ifndef _WIN32
// Classic SDL 1.2 stopped at 1.2.15; sdl12-compat counts on from 1.2.50.
bool classic_sdl()
{
    const SDL_version* v = real().linked_version();
    return v != nullptr && v->major == 1 && v->minor == 2 && v->patch < 50;
}
#endif

//-----------------------------------------------------------------------------
// The X11 display
//-----------------------------------------------------------------------------

#ifndef _WIN32
// Xlib as the SDL underneath loaded it (classic SDL links it, SDL2 opens
// it); nothing here loads it when SDL did not.
struct RealX {
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XSendEvent) send_event = nullptr;
    decltype(&XDefaultRootWindow) default_root_window = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
};

bool find_x(RealX& x)
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return false;
    x.intern_atom = reinterpret_cast<decltype(x.intern_atom)>(dlsym(xlib, "XInternAtom"));
    x.send_event = reinterpret_cast<decltype(x.send_event)>(dlsym(xlib, "XSendEvent"));
    x.default_root_window =
        reinterpret_cast<decltype(x.default_root_window)>(dlsym(xlib, "XDefaultRootWindow"));
    x.flush = reinterpret_cast<decltype(x.flush)>(dlsym(xlib, "XFlush"));
    x.set_io_error_handler =
        reinterpret_cast<decltype(x.set_io_error_handler)>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib);
    return x.intern_atom != nullptr && x.send_event != nullptr && x.default_root_window != nullptr
        && x.flush != nullptr && x.set_io_error_handler != nullptr;
}

// Asks the window manager to make the SDL window fullscreen, the way EWMH
// has a mapped window ask: no frame, above panels, and kept so when the
// focus goes and comes back. Without a window manager nothing answers, and
// the borderless desktop-sized window is the fullscreen already.
void ask_fullscreen()
{
#ifdef SDL_VIDEO_DRIVER_X11 // what SDL_syswm.h's X11 record needs; always so with classic SDL
    RealX x;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!find_x(x) || real().get_wm_info(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    info.info.x11.lock_func();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.wmwindow;
    e.xclient.message_type = x.intern_atom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1; // add
    e.xclient.data.l[1] = long(x.intern_atom(display, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 1; // asked by an application
    x.send_event(display, x.default_root_window(display), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &e);
    x.flush(display);
    info.info.x11.unlock_func();
#endif
}

// The X server gone (killed, or its machine's session ended): one line of
// the program's own and status 1. Xlib ends the process if this returns.
int display_lost(Display*)
{
    static const char line[] = "tavolin2: lost the connection to the display\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {}
    _exit(1);
}

void guard_display()
{
    RealX x;
    if (find_x(x))
        x.set_io_error_handler(display_lost);
}

// Whether SDL has any display to look for: an X or Wayland display named.
bool display_named()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

// Starts SDL's video on the dummy driver when there is no display and no
// driver was asked for, so classic SDL never reaches its text-art drivers,
// which take over the terminal; the intro then sees a windowless driver and
// says so. The variable is SDL's only for the call.
int init_guarded(decltype(&SDL_Init) init, Uint32 flags)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((flags & SDL_INIT_VIDEO) == 0 || (asked != nullptr && asked[0] != '\0') || display_named())
        return init(flags);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const int result = init(flags);
    unsetenv("SDL_VIDEODRIVER");
    return result;
}
#endif

#ifndef _WIN32
//-----------------------------------------------------------------------------
// sdl12-compat's window
//-----------------------------------------------------------------------------

// sdl12-compat shows every update by clearing SDL2's window surface, drawing
// its whole screen-sized texture into it and sending the whole surface to
// the X server: three passes over the screen whatever changed. Where SDL2
// draws with its software renderer, that surface is the window's own pixels,
// which the shim draws the changed bands into and sends on itself
// (sdl2_window.h). nullptr on classic SDL, or where SDL2 renders otherwise.
void* compat_window(const SDL_Surface* screen, PixelArea& pixels)
{
    return classic_sdl() ? nullptr : sdl2_window_showing(screen, pixels);
}
#endif

//-----------------------------------------------------------------------------
// The screen
//-----------------------------------------------------------------------------

// While a mode is shown larger: the intro's surface, a copy of it as last
// shown, the real screen, where the picture sits on it, and whether each
// 16-bit pixel is looked up in `seen`.
struct Shown {
    SDL_Surface* picture = nullptr;
    SDL_Surface* last = nullptr;
    bool last_valid = false;
    SDL_Surface* screen = nullptr;
    int scale = 1, left = 0, top = 0;
    bool lookup = false;
    // sdl12-compat on SDL2's software renderer: its window's own pixels,
    // drawn into and sent on straight (SDL2Window).
    void* window = nullptr;
    PixelArea window_pixels{};
};
Shown shown;
// Each 16-bit pixel as the 32-bit screen shows it, the real SDL's own
// conversion, asked once.
std::array<Uint32, 65536> seen;
// The shim's time since the intro's last wait, in microseconds, and the
// thread that set the mode: the one whose waits are shortened.
long long owed_us = 0;
thread_local bool video_thread = false;

void drop_picture()
{
    if (shown.picture != nullptr)
        real().free_surface(shown.picture);
    if (shown.last != nullptr)
        real().free_surface(shown.last);
    shown = Shown{};
}

// Adds the time from its making to its end to what the next wait owes; a
// wrapped call inside another one (SDL_PollEvent pumping) counts once.
thread_local int timed_depth = 0;
struct Timed {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    Timed() { ++timed_depth; }
    ~Timed()
    {
        if (--timed_depth == 0 && video_thread)
            owed_us += std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    }
};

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
    // Classic SDL's own fullscreen is a window the window manager never
    // sees, which loses the screen whenever the focus goes; a plain window
    // is made fullscreen by the window manager instead (ask_fullscreen).
    if (classic_sdl())
        return (flags & ~SDL_FULLSCREEN) | SDL_NOFRAME;
    return flags | SDL_FULLSCREEN;
#endif
}

// The depth to open the screen at: the display's own where the intro's
// 16-bit pixels can be looked up in a table of it, so SDL need not convert
// the whole screen at every update; otherwise the intro's.
int screen_depth(int bpp)
{
    const SDL_VideoInfo* info = real().get_video_info();
    if (bpp == 16 && info != nullptr && info->vfmt != nullptr && info->vfmt->BytesPerPixel == 4
        && info->vfmt->palette == nullptr)
        return 32;
    return bpp;
}

// Fills `seen` from the real SDL: every 5-6-5 pixel blitted onto a surface of
// the screen's format.
bool learn_conversion(const SDL_PixelFormat* to)
{
    const RealSdl& sdl = real();
    SDL_Surface* all =
        sdl.create_rgb_surface(SDL_SWSURFACE, 256, 256, 16, 0xf800, 0x07e0, 0x001f, 0);
    SDL_Surface* out = sdl.create_rgb_surface(SDL_SWSURFACE, 256, 256, 32, to->Rmask, to->Gmask,
                                              to->Bmask, to->Amask);
    bool ok = all != nullptr && out != nullptr;
    if (ok) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(all->pixels) + y * all->pitch)[x] =
                    Uint16(y * 256 + x);
        ok = sdl.blit(all, nullptr, out, nullptr) == 0;
    }
    if (ok)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                seen[std::size_t(y * 256 + x)] = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(out->pixels) + y * out->pitch)[x];
    if (all != nullptr)
        sdl.free_surface(all);
    if (out != nullptr)
        sdl.free_surface(out);
    return ok;
}

// Copies a rectangle of the picture onto the screen (or sdl12-compat's
// window), and into the copy of what was last shown.
void show(int x, int y, int w, int h)
{
    SDL_Surface* screen = shown.screen;
    const bool lock = shown.window == nullptr && SDL_MUSTLOCK(screen);
    if (lock && real().lock_surface(screen) < 0)
        return;
    blow_up(area_of(shown.picture), x, y, w, h,
            shown.window != nullptr ? shown.window_pixels : area_of(screen), shown.scale,
            shown.left, shown.top, shown.lookup ? 2 : screen->format->BytesPerPixel,
            shown.lookup ? seen.data() : nullptr);
    if (lock)
        real().unlock_surface(screen);
    const PixelArea picture = area_of(shown.picture);
    blow_up(picture, x, y, w, h, area_of(shown.last), 1, 0, 0,
            shown.picture->format->BytesPerPixel);
}

// Sends screen rectangles on to the display.
void send(int count, SDL_Rect* rects)
{
#ifndef _WIN32
    if (shown.window != nullptr) {
        std::array<Sdl2Rect, most_bands> out;
        for (int i = 0; i < count; ++i)
            out[std::size_t(i)] = {rects[i].x, rects[i].y, rects[i].w, rects[i].h};
        real_sdl2().update_window_surface_rects(shown.window, out.data(), count);
        return;
    }
#endif
    real().update_rects(shown.screen, count, rects);
}

// The screen's rectangle a picture rectangle lands in, clipped to both.
SDL_Rect on_screen(int x, int y, int w, int h)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, shown.picture->w), y1 = std::min(y + h, shown.picture->h);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {Sint16(shown.left + x0 * shown.scale), Sint16(shown.top + y0 * shown.scale),
            Uint16((x1 - x0) * shown.scale), Uint16((y1 - y0) * shown.scale)};
}

// Copies and sends on the rectangles; SDL's (0, 0, 0, 0) is the whole picture.
void update(int count, const SDL_Rect* rects)
{
    std::array<SDL_Rect, most_bands> out;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        int x = rects[i].x, y = rects[i].y, w = rects[i].w, h = rects[i].h;
        if (x == 0 && y == 0 && w == 0 && h == 0)
            w = shown.picture->w, h = shown.picture->h;
        show(x, y, w, h);
        const SDL_Rect r = on_screen(x, y, w, h);
        if (r.w == 0 || r.h == 0)
            continue;
        out[std::size_t(sent++)] = r;
        if (sent == most_bands || i == count - 1) {
            send(sent, out.data());
            sent = 0;
        }
    }
    if (sent > 0)
        send(sent, out.data());
}

// A flip: what changed since the last one, or all of it the first time.
void present()
{
    const SDL_Rect whole = {0, 0, Uint16(shown.picture->w), Uint16(shown.picture->h)};
    if (!shown.last_valid) {
        shown.last_valid = true;
        update(1, &whole);
        return;
    }
    Bands bands;
    const int count = changed_bands(area_of(shown.last), area_of(shown.picture),
                                    shown.picture->format->BytesPerPixel, bands);
    std::array<SDL_Rect, most_bands> rects;
    for (int i = 0; i < count; ++i) {
        const Band& b = bands[std::size_t(i)];
        rects[std::size_t(i)] = {Sint16(b.x), Sint16(b.y), Uint16(b.w), Uint16(b.h)};
    }
    update(count, rects.data());
}

} // namespace

//-----------------------------------------------------------------------------
// The wrapped calls
//-----------------------------------------------------------------------------

extern "C" {

#ifndef _WIN32
int SDL_Init(Uint32 flags)
{
    return init_guarded(real().init, flags);
}

int SDL_InitSubSystem(Uint32 flags)
{
    return init_guarded(real().init_sub_system, flags);
}
#endif

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    const RealSdl& sdl = real();
    drop_picture();
#ifndef _WIN32
    // Set again after each mode: SDL puts its own handler in at the start.
    struct Guard {
        ~Guard() { guard_display(); }
    } guard;
#endif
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
    SDL_Surface* screen = sdl.set_video_mode(screen_w, screen_h, screen_depth(bpp), screen_flags);
    if (screen == nullptr)
        return nullptr;
    // A palette would have to be kept in step with the intro's; no such mode
    // is shown larger.
    if (screen->format->palette != nullptr)
        return sdl.set_video_mode(width, height, bpp, flags);

    const SDL_PixelFormat* f = screen->format;
    // The intro's 16 bits on a 32-bit screen: the picture is the 5-6-5 a
    // 16-bit mode has on both SDLs, shown through the real SDL's conversion.
    const bool lookup = bpp == 16 && f->BytesPerPixel == 4 && learn_conversion(f);
    SDL_Surface* picture =
        lookup ? sdl.create_rgb_surface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0)
               : sdl.create_rgb_surface(SDL_SWSURFACE, width, height, f->BitsPerPixel, f->Rmask,
                                        f->Gmask, f->Bmask, f->Amask);
    if (picture == nullptr)
        return nullptr;
    const SDL_PixelFormat* p = picture->format;
    shown.last = sdl.create_rgb_surface(SDL_SWSURFACE, width, height, p->BitsPerPixel, p->Rmask,
                                        p->Gmask, p->Bmask, p->Amask);
    if (shown.last == nullptr) {
        sdl.free_surface(picture);
        return nullptr;
    }
    shown.picture = picture;
    shown.screen = screen;
    shown.lookup = lookup;
    shown.scale = fullscreen_scale(screen->w, screen->h, width, height);
    if (!request.fullscreen && request.scale < shown.scale)
        shown.scale = request.scale;
    shown.left = (screen->w - width * shown.scale) / 2;
    shown.top = (screen->h - height * shown.scale) / 2;
    video_thread = true;
    owed_us = 0;
    sdl.fill_rect(screen, nullptr, 0);
    sdl.update_rect(screen, 0, 0, 0, 0);
#ifndef _WIN32
    // sdl12-compat's fullscreen is the window manager's already (and its
    // SDL_SysWMinfo is larger than the one classic SDL's headers describe).
    if (request.fullscreen && classic_sdl())
        ask_fullscreen();
    // sdl12-compat has shown it black; from here on the shim draws into it.
    shown.window = lookup ? compat_window(screen, shown.window_pixels) : nullptr;
#endif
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
    const Timed timed;
    if ((shown.screen->flags & SDL_DOUBLEBUF) != 0) {
        // Both buffers take every frame whole.
        show(0, 0, shown.picture->w, shown.picture->h);
        return real().flip(shown.screen);
    }
    present();
    return 0;
}

void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    if (surface == nullptr || surface != shown.picture) {
        real().update_rect(surface, x, y, w, h);
        return;
    }
    const Timed timed;
    const SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    update(1, &r);
}

void SDL_UpdateRects(SDL_Surface* surface, int count, SDL_Rect* rects)
{
    if (surface == nullptr || surface != shown.picture) {
        real().update_rects(surface, count, rects);
        return;
    }
    const Timed timed;
    update(count, rects);
}

// sdl12-compat shows the updated screen when events are pumped, not in
// SDL_Flip: that time is the shim's screen's too.
int SDL_PollEvent(SDL_Event* event)
{
    if (shown.picture == nullptr)
        return real().poll_event(event);
    const Timed timed;
    const int got = real().poll_event(event);
    // sdl12-compat shows its own, older picture on an expose: the next flip
    // sends all of it again.
    if (got != 0 && event != nullptr
        && (event->type == SDL_VIDEOEXPOSE || event->type == SDL_ACTIVEEVENT))
        shown.last_valid = false;
    return got;
}

void SDL_PumpEvents(void)
{
    if (shown.picture == nullptr) {
        real().pump_events();
        return;
    }
    const Timed timed;
    real().pump_events();
}

void SDL_Delay(Uint32 ms)
{
    // Other threads (SDL's own audio thread among them) wait as they ask.
    if (!video_thread || shown.picture == nullptr) {
        real().delay(ms);
        return;
    }
    ms = shortened_delay(ms, owed_us);
    // sdl12-compat shows the screen inside the wait, before it sleeps: what
    // the wait takes past its time is owed by the next one.
    const auto start = std::chrono::steady_clock::now();
    real().delay(ms);
    const long long past = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count()
                         - static_cast<long long>(ms) * 1000;
    if (past > 0)
        owed_us += past;
}

void SDL_Quit(void)
{
    drop_picture();
    real().quit();
}

#ifdef _WIN32
// The intro exiting by itself, whatever its status: the launcher's event
// says so (big_screen.h). Under wine a process that Xlib ends as the X
// server goes never gets here.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_DETACH)
        return TRUE;
    char name[64];
    std::snprintf(name, sizeof name, "%s%lu", ended_event_prefix, GetCurrentProcessId());
    if (HANDLE ended = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(ended);
        CloseHandle(ended);
    }
    return TRUE;
}
#endif

} // extern "C"
