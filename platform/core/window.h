// The window area's side for the rest of the layer: whether a window exists, its
// client-area pixels and the present that puts a changed part of them on screen.
#pragma once

#include "pixels.h"
#include "win32.h"

namespace layer {

bool WindowExists(HWND window);

// The window's client-area pixels, for DcTarget; empty for any window but the
// one the backend shows. Taken from the backend once, and again only when the
// backend makes new ones (the window shown or resized).
PixelView WindowPixels(HWND window);
// The one way pixels reach the screen, with the part of them that changed,
// which may be empty: sends that part, or all of the pixels while the screen
// does not hold them yet.
void PresentWindow(HWND window, const Box& changed);

}  // namespace layer
