// The client area at a whole scale k: the game's pixels, each shown as a k by
// k block of device pixels, nearest. Every size and position the layer sees is
// the game's: the device size divided by k, rounded down, the last column or
// row shown again over what is left.
#pragma once

#include "pixels.h"

namespace layer::blocks {

// Takes the scale and the device pixels' size, as the window's pixels are
// made; at a scale above 1 the client area's own pixels are made, all black.
void Fit(int scale, int deviceWidth, int deviceHeight);
// The client area: its own pixels at a scale above 1, else the device's.
PixelView ClientPixels(const PixelView& device);
// The client area's box, in the game's pixels.
Box ClientArea();
// The device pixels that show that part of the client area: its blocks, and
// past the last column or row what is left over of the window.
Box ToDevice(const Box& box);
// The part of the client area that shows an area of device pixels: the blocks
// it touches, the leftover past the last whole block counting as the last one.
Box FromDevice(const Box& area);
// A position in device pixels as one in the client area's, rounded down.
int FromDevice(int position);
// At a scale above 1, writes that part of the client area into the device
// pixels of ToDevice(box), each pixel as a block.
void Enlarge(const Box& box, const PixelView& device);

}  // namespace layer::blocks
