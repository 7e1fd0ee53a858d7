// The sixteen slide renderers, each a 128 x 120 picture of its own.
#pragma once

#include "picture.h"

namespace pic {

// slides_fractal.cpp
Image mandelbrot();
Image julia();
Image newton();
Image fern();
Image tree();
Image plasma();
// slides_traced.cpp
Image still_life();
Image chain();
Image metaballs();
Image sponge();
Image planet();
// slides_world.cpp
Image voxel_landscape();
Image tunnel();
Image galaxy();
Image sunset();
Image city();

}   // namespace pic
