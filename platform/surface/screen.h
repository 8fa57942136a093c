// The window's pixels and the present (screen.cpp): the one place where pixels
// leave for the screen, the sixth step of the frame's walk in CONVENTIONS.md
// ("A frame, from the game's BitBlt to the screen").
#pragma once

#include "pixels.h"
#include "win32.h"

namespace layer {

// Called by the window area when the backend has made new pixels for window,
// the one it shows (the window made, shown or resized): takes them, as pixels
// the screen does not hold yet and that hold no earlier copy (MarkWindowLost).
void TakePixels(HWND window);
// Called by the window area as the window it shows closes.
void DropPixels(HWND window);

// The window's client-area pixels, for DcTarget; empty for any window but the
// one the backend shows.
PixelView WindowPixels(HWND window);
// The present: the one way pixels reach the screen, with the part of them that
// changed, which may be empty. Sends that part, or all of the pixels while the
// screen does not hold them yet.
void PresentWindow(HWND window, const Box& changed);
// Part of the window was uncovered: puts it on the screen again as it was last
// presented, once anything has been.
void ShowUncovered(HWND window, const Box& area);

}  // namespace layer
