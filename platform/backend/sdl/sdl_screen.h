// The way the client area's pixels go onto the screen: the window's surface,
// a renderer's streaming texture where the video driver gives the window no
// surface (Wayland), or x11_deep.cpp's image for a deep-colour window.
#pragma once

#include "pixels.h"

#include <string>

namespace layer::sdl {

// Whether the window (sdl_window.h) has a way of SDL's own to the screen: its
// surface, else a renderer made now.
bool FindWay();
// Picks the way for the window, once, before its first pixels are made; says
// why there is none, or gives an empty text.
std::string StartScreen();
// Makes the pixels for the window's size: on opening, showing and resizing.
void MakePixels();
// The client area's pixels, in the game's pixels (blocks.h).
PixelView Pixels();
// The present: puts that part of the client area's pixels on the screen.
void Present(const Box& box);
// Puts that part of the client area on the screen again as it was last presented.
void ShowUncovered(const Box& box);
// Drops the renderer, its texture and the deep image.
void StopScreen();

}  // namespace layer::sdl
