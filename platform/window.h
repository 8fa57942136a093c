// The window area's side for the rest of the layer: whether a window exists, its
// client-area pixels and the flush that puts a changed part of them on screen.
#pragma once

#include "pixels.h"
#include "win32.h"

namespace layer {

bool WindowExists(HWND window);

// The window's client-area pixels, for DcTarget; empty for any window but the
// one the backend shows.
PixelView WindowPixels(HWND window);
// The last step of every write into those pixels, called by the change tracking
// with the part that changed, which may be empty: puts it on the screen.
void FlushWindow(HWND window, const Box& changed);

}  // namespace layer
