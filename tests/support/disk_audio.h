// SPDX-License-Identifier: MIT
// SDL's disk audio driver in place of a sound card, as the tests use it: it
// writes the mix to a file as fast as it can mix, so minutes of music take
// seconds. Header only, for the test programs that link nothing else of the
// tests'; set before SDL opens audio.
#pragma once

#include "intro.h"
#include "support/temp_folder.h"

#include <SDL_mixer.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Puts SDL's audio on the disk driver writing to `file`, with no pause
// between buffers.
inline void use_disk_audio(const std::string& file)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

// use_disk_audio on a fresh scratch file under $TMPDIR, for a caller that
// takes the mix in-process: SDL2's driver (under sdl12-compat) takes only a
// regular file or a pipe, not /dev/null. The caller removes the file once
// audio is open. Empty when no file could be made.
inline std::string use_disk_audio_scratch(const std::string& name)
{
    std::string path = temp_base() + "/" + name + ".XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    close(fd);
    use_disk_audio(path);
    return path;
}

// The mixer opened with the intro's settings; true when it opened.
inline bool open_mixer_as_intro()
{
    return Mix_OpenAudio(mix_rate, mix_format, mix_channels, mix_buffer_frames) == 0;
}
