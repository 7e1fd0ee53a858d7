// SPDX-License-Identifier: MIT
// Which other format the module player would take a file for. SDL_mixer
// offers the module to each of libmikmod's loaders in turn, and the first
// whose test says yes reads it: an XM that an earlier loader claims is read
// as that format, whatever the XM check found in it.
#pragma once

#include "load/media_file.h"

// The format ("a MOD module") the first loader tried before the XM loader
// that claims file takes it for, or nullptr when none of them does. Each
// loader's test is mirrored as the library has it: its signatures, offsets
// and sanity checks, and a read past the end failing the test.
const char* earlier_loader_claim(const FileBytes& file);
