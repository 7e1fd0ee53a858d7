// SPDX-License-Identifier: MIT
/* The browser's video driver for SDL 1.2, in the slot of the dummy driver.
 *
 * The screen is a software framebuffer in 5-6-5, whatever depth is asked
 * for (SDL converts through a shadow surface otherwise). Every update
 * widens the whole frame to RGBA and puts it on the page's canvas: 320 x 240
 * is small enough that tracking the rectangles would cost more than it
 * saves. Keys come from the page's keydown and keyup events, queued in
 * JavaScript and handed to SDL when the program pumps events. The mouse and
 * the window manager calls are left out: the page owns the pointer. */
#include "SDL_config.h"

#include "SDL_video.h"

#include "events/SDL_events_c.h"
#include "video/SDL_pixels_c.h"
#include "video/SDL_sysvideo.h"

#include <emscripten.h>

/* SDL names the device "_this" in its headers; drivers use "this". */
#undef _THIS
#define _THIS SDL_VideoDevice* this

/* The page's canvas is Module.canvas. Frames go out through one RGBA
 * buffer; Module.onFrame, when a page sets it, also sees the 16-bit frame
 * as SDL holds it (the tests read frames exactly that way). */
EM_JS(void, web_canvas_size, (int w, int h), {
    var canvas = Module['canvas'];
    canvas.width = w;
    canvas.height = h;
    Module.webContext = canvas.getContext('2d');
    Module.webImage = Module.webContext.createImageData(w, h);
});

EM_JS(void, web_canvas_put, (const Uint8* rgba, const Uint8* frame, int pitch, int h), {
    var image = Module.webImage;
    image.data.set(HEAPU8.subarray(rgba, rgba + image.data.length));
    Module.webContext.putImageData(image, 0, 0);
    if (Module['onFrame'])
        Module['onFrame'](HEAPU8.subarray(frame, frame + pitch * h), pitch);
});

/* KeyboardEvent.key to SDL key symbols: the keys a viewer may press. Any
 * other key still arrives, as SDLK_UNKNOWN. */
EM_JS(void, web_keys_listen, (void), {
    var named = {
        'Escape' : 27,
        'Enter' : 13,
        'Backspace' : 8,
        'Tab' : 9,
        ' ' : 32,
        'Delete' : 127,
        'ArrowUp' : 273,
        'ArrowDown' : 274,
        'ArrowRight' : 275,
        'ArrowLeft' : 276,
        'Shift' : 304,
        'Control' : 306,
        'Alt' : 308
    };
    var queue = Module.webKeys = [];
    function symbol(key)
    {
        if (key in named)
            return named[key];
        if (key.length == 1 && key.charCodeAt(0) < 128)
            return key.toLowerCase().charCodeAt(0);
        return 0;
    }
    Module.webKeyListener = function(e)
    {
        queue.push((e.type == 'keydown' ? 0x10000 : 0) | symbol(e.key));
    };
    window.addEventListener('keydown', Module.webKeyListener);
    window.addEventListener('keyup', Module.webKeyListener);
});

EM_JS(int, web_keys_next, (void), { return Module.webKeys.length ? Module.webKeys.shift() : -1; });

EM_JS(void, web_keys_stop, (void), {
    window.removeEventListener('keydown', Module.webKeyListener);
    window.removeEventListener('keyup', Module.webKeyListener);
});

struct SDL_PrivateVideoData {
    Uint16* frame;
    Uint8* rgba;
};

static int WEB_VideoInit(_THIS, SDL_PixelFormat* vformat)
{
    vformat->BitsPerPixel = 16;
    vformat->BytesPerPixel = 2;
    vformat->Rmask = 0xf800;
    vformat->Gmask = 0x07e0;
    vformat->Bmask = 0x001f;
    web_keys_listen();
    return 0;
}

static SDL_Rect** WEB_ListModes(_THIS, SDL_PixelFormat* format, Uint32 flags)
{
    return (SDL_Rect**)-1;
}

static void free_buffers(_THIS)
{
    SDL_free(this->hidden->frame);
    SDL_free(this->hidden->rgba);
    this->hidden->frame = NULL;
    this->hidden->rgba = NULL;
}

static SDL_Surface* WEB_SetVideoMode(_THIS, SDL_Surface* current, int width, int height, int bpp,
                                     Uint32 flags)
{
    free_buffers(this);
    this->hidden->frame = SDL_calloc(width * height, 2);
    this->hidden->rgba = SDL_malloc(width * height * 4);
    if (!this->hidden->frame || !this->hidden->rgba) {
        free_buffers(this);
        SDL_OutOfMemory();
        return NULL;
    }
    if (!SDL_ReallocFormat(current, 16, 0xf800, 0x07e0, 0x001f, 0)) {
        free_buffers(this);
        return NULL;
    }
    current->flags = 0;
    current->w = width;
    current->h = height;
    current->pitch = width * 2;
    current->pixels = this->hidden->frame;
    web_canvas_size(width, height);
    return current;
}

/* Nothing lives in video memory: the screen is a software surface too. */
static int WEB_AllocHWSurface(_THIS, SDL_Surface* surface)
{
    return -1;
}

static void WEB_FreeHWSurface(_THIS, SDL_Surface* surface) {}

static int WEB_LockHWSurface(_THIS, SDL_Surface* surface)
{
    return 0;
}

static void WEB_UnlockHWSurface(_THIS, SDL_Surface* surface) {}

/* 5-6-5 to 8 bits a channel by repeating the top bits into the bottom
 * ones, so black stays 0 and full strength becomes 255. */
static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect* rects)
{
    SDL_Surface* screen = this->screen;
    const Uint16* in = this->hidden->frame;
    Uint8* out = this->hidden->rgba;
    int i, count;

    if (!screen || !in)
        return;
    count = screen->w * screen->h;
    for (i = 0; i < count; ++i, out += 4) {
        const unsigned r = in[i] >> 11, g = (in[i] >> 5) & 63, b = in[i] & 31;
        out[0] = (Uint8)(r << 3 | r >> 2);
        out[1] = (Uint8)(g << 2 | g >> 4);
        out[2] = (Uint8)(b << 3 | b >> 2);
        out[3] = 255;
    }
    web_canvas_put(this->hidden->rgba, (const Uint8*)in, screen->pitch, screen->h);
}

static int WEB_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color* colors)
{
    return 1;
}

static void WEB_InitOSKeymap(_THIS) {}

static void WEB_PumpEvents(_THIS)
{
    int key;
    while ((key = web_keys_next()) >= 0) {
        SDL_keysym keysym;
        SDL_memset(&keysym, 0, sizeof keysym);
        keysym.sym = (SDLKey)(key & 0xffff);
        SDL_PrivateKeyboard((key >> 16) ? SDL_PRESSED : SDL_RELEASED, &keysym);
    }
}

/* SDL frees the screen surface itself; its pixels are ours. */
static void WEB_VideoQuit(_THIS)
{
    web_keys_stop();
    if (this->screen)
        this->screen->pixels = NULL;
    free_buffers(this);
}

static int WEB_Available(void)
{
    return 1;
}

static void WEB_DeleteDevice(SDL_VideoDevice* device)
{
    SDL_free(device->hidden);
    SDL_free(device);
}

static SDL_VideoDevice* WEB_CreateDevice(int devindex)
{
    SDL_VideoDevice* device = SDL_calloc(1, sizeof *device);
    if (device)
        device->hidden = SDL_calloc(1, sizeof *device->hidden);
    if (!device || !device->hidden) {
        SDL_free(device);
        SDL_OutOfMemory();
        return NULL;
    }
    device->VideoInit = WEB_VideoInit;
    device->ListModes = WEB_ListModes;
    device->SetVideoMode = WEB_SetVideoMode;
    device->SetColors = WEB_SetColors;
    device->UpdateRects = WEB_UpdateRects;
    device->VideoQuit = WEB_VideoQuit;
    device->AllocHWSurface = WEB_AllocHWSurface;
    device->LockHWSurface = WEB_LockHWSurface;
    device->UnlockHWSurface = WEB_UnlockHWSurface;
    device->FreeHWSurface = WEB_FreeHWSurface;
    device->InitOSKeymap = WEB_InitOSKeymap;
    device->PumpEvents = WEB_PumpEvents;
    device->free = WEB_DeleteDevice;
    return device;
}

VideoBootStrap DUMMY_bootstrap = {"web", "SDL video on a browser canvas", WEB_Available,
                                  WEB_CreateDevice};
