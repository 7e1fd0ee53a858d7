// SPDX-License-Identifier: MIT
// The sixteen slide renderers, each a 128 x 120 picture of its own.
#pragma once

#include "picture.h"

namespace pic {

// slides_plane.cpp
Image mandelbrot();
Image fern();
Image tree();
Image harmonograph();
Image clockwork();
Image rose_window();
// slides_traced.cpp
Image still_life();
Image metaballs();
Image planet();
Image clouds();
// slides_world.cpp
Image voxel_landscape();
Image galaxy();
Image sunset();
Image reef();
// slides_grown.cpp
Image snow_crystal();
Image labyrinth();

} // namespace pic
