// The parallelogram copy's pixel work (parallelogram.cpp), under PlgBlt's
// checks of its arguments.
#pragma once

#include "bitmap.h"
#include "pixels.h"

#include <cstdint>

namespace layer {

// The source rectangle, its mask and the parallelogram it is drawn onto.
struct Mapping {
    POINT origin;         // where the source rectangle's upper-left corner lands
    std::int64_t ax, ay;  // the image of its upper edge
    std::int64_t bx, by;  // the image of its left edge
    int srcX, srcY, width, height;
    BitmapData* mask;
    int maskX, maskY;
};

// Draws the source rectangle onto the parallelogram; returns the bounds of the
// destination pixels written. The arguments are copies: the pixel stores could
// otherwise alias their int fields, which the loops would then load again at
// every pixel.
Box CopyMapped(PixelView to, PixelView from, Mapping m);

}  // namespace layer
