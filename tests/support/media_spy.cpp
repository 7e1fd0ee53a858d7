// SPDX-License-Identifier: MIT
// The --wrap side of media_spy.h.
#include "support/media_spy.h"

#include <SDL_mixer.h>

// One log shared by all the wrappers below, in call order. Nothing in them empties it, so counts
// cover everything since it was last cleared, and there is no lock for calls from several threads.
// The surface pointers serve to tell pictures apart; they may be freed by the time an entry is
// read.
std::vector<SpyEntry> spy_log;

int spy_count(SpyCall call)
{
    return int(spy_calls(call).size());
}

std::vector<SpyEntry> spy_calls(SpyCall call)
{
    // The entries are copied in call order, so the result stays valid when the log grows or is
    // cleared.
    std::vector<SpyEntry> found;
    for (const SpyEntry& e : spy_log)
        if (e.call == call)
            found.push_back(e);
    return found;
}

extern "C" {
// The linker's --wrap sends calls of a symbol to __wrap_symbol and resolves __real_symbol to the
// library's function. It matches plain names, hence extern "C": mangled ones would not be found.
SDL_Surface* __real_SDL_LoadBMP_RW(SDL_RWops*, int);
int __real_SDL_Init(Uint32);
int __real_SDL_ShowCursor(int);
SDL_Surface* __real_SDL_SetVideoMode(int, int, int, Uint32);
void __real_SDL_WM_SetCaption(const char*, const char*);
int __real_Mix_OpenAudio(int, Uint16, int, int);
Mix_Music* __real_Mix_LoadMUSType_RW(SDL_RWops*, Mix_MusicType, int);
int __real_Mix_PlayMusic(Mix_Music*, int);
int __real_SDL_UpperBlit(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*);
void __real_SDL_FreeSurface(SDL_Surface*);
int __real_Mix_HaltMusic();
int __real_SDL_Flip(SDL_Surface*);
void __real_SDL_Quit();

SDL_Surface* __wrap_SDL_LoadBMP_RW(SDL_RWops* stream, int free_stream)
{
    // Here the library goes first, unlike in the other wrappers, because the entry needs its
    // result. A failed load is logged with a null surface and no size. Pictures made by
    // load_standin pass through here too in a binary linked this way.
    SDL_Surface* picture = __real_SDL_LoadBMP_RW(stream, free_stream);
    std::vector<long> size;
    if (picture != nullptr)
        size = {picture->w, picture->h};
    spy_log.push_back({SpyCall::load_bmp, picture, size, {}});
    return picture;
}

int __wrap_SDL_Init(Uint32 flags)
{
    // Logged before the call, so an attempt that fails is in the log as well.
    spy_log.push_back({SpyCall::init, nullptr, {long(flags)}, {}});
    return __real_SDL_Init(flags);
}

int __wrap_SDL_ShowCursor(int toggle)
{
    spy_log.push_back({SpyCall::show_cursor, nullptr, {toggle}, {}});
    return __real_SDL_ShowCursor(toggle);
}

SDL_Surface* __wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    spy_log.push_back({SpyCall::set_video_mode, nullptr, {w, h, bpp, long(flags)}, {}});
    return __real_SDL_SetVideoMode(w, h, bpp, flags);
}

void __wrap_SDL_WM_SetCaption(const char* title, const char* icon)
{
    // The icon is kept only as 0 for null or 1 for given. A null title becomes an empty text,
    // since a std::string cannot be built from null.
    spy_log.push_back(
        {SpyCall::set_caption, nullptr, {icon == nullptr ? 0L : 1L}, title ? title : ""});
    __real_SDL_WM_SetCaption(title, icon);
}

int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    // These are the values asked for, in parameter order, not what the device settled on.
    spy_log.push_back({SpyCall::open_audio, nullptr, {frequency, format, channels, chunksize}, {}});
    return __real_Mix_OpenAudio(frequency, format, channels, chunksize);
}

Mix_Music* __wrap_Mix_LoadMUSType_RW(SDL_RWops* stream, Mix_MusicType type, int free_stream)
{
    spy_log.push_back({SpyCall::load_music, nullptr, {long(type)}, {}});
    return __real_Mix_LoadMUSType_RW(stream, type, free_stream);
}

int __wrap_Mix_PlayMusic(Mix_Music* music, int loops)
{
    // The count is logged as passed, so -1 stands for looping without end.
    spy_log.push_back({SpyCall::play_music, nullptr, {loops}, {}});
    return __real_Mix_PlayMusic(music, loops);
}

int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    // The position is read before the blit because SDL writes the clipped rectangle back into
    // dstrect: an x of -5 would otherwise be logged as 0. A null dstrect is logged as 0, 0, where
    // SDL then draws.
    const long alpha = src != nullptr && (src->flags & SDL_SRCALPHA) ? src->format->alpha : -1;
    spy_log.push_back(
        {SpyCall::blit, src, {alpha, dstrect ? dstrect->x : 0L, dstrect ? dstrect->y : 0L}, {}});
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

void __wrap_SDL_FreeSurface(SDL_Surface* surface)
{
    // Logged while the surface still exists; afterwards the pointer is good only for comparing
    // with earlier entries.
    spy_log.push_back({SpyCall::free_surface, surface, {}, {}});
    __real_SDL_FreeSurface(surface);
}

int __wrap_Mix_HaltMusic()
{
    spy_log.push_back({SpyCall::halt_music, nullptr, {}, {}});
    return __real_Mix_HaltMusic();
}

int __wrap_SDL_Flip(SDL_Surface* screen)
{
    spy_log.push_back({SpyCall::flip, screen, {}, {}});
    return __real_SDL_Flip(screen);
}

void __wrap_SDL_Quit()
{
    spy_log.push_back({SpyCall::quit, nullptr, {}, {}});
    __real_SDL_Quit();
}
}
