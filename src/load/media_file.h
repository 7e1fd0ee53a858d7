// SPDX-License-Identifier: MIT
// Reading a media file whole, from a regular file only, and the one-line
// reason a file was refused. Every check of a picture or the module works on
// the bytes read here, so what was checked is what the libraries get.
#pragma once

#include <cstddef>
#include <cstdint>

// Why a file was refused: a short phrase for the intro's one line.
struct Why {
    char text[160] = "";
};

struct FileBytes {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Reads path into memory. False, with the system's reason in why, when it
// cannot be opened, is not a regular file (a FIFO, a device or a folder would
// block or mean nothing) or is larger than limit bytes.
bool read_media_file(const char* path, std::size_t limit, FileBytes& out, Why& why);
void free_media_file(FileBytes& file);

// Little-endian fields; reading past the end gives 0, so a caller checks the
// size first where the difference matters.
std::uint32_t read_u16(const FileBytes& f, std::size_t at);
std::uint32_t read_u32(const FileBytes& f, std::size_t at);
