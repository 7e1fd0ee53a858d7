// SPDX-License-Identifier: MIT
// The fuzz targets' input as read_media_file hands a file over: bytes of its
// own, malloc'd, which a mend may move to new memory and free_media_file frees.
#pragma once

#include "load/media_file.h"

#include <cstdlib>
#include <cstring>

inline FileBytes owned_input(const std::uint8_t* data, std::size_t size)
{
    FileBytes file;
    file.data = static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
    file.size = size;
    if (size > 0)
        std::memcpy(file.data, data, size);
    return file;
}
