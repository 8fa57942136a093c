// The SDL window and its size: made hidden and resizable at high density, its
// scale (scale.h) chosen as it opens and on Wayland again on an output of
// another scale, its place and size at it, the largest client area the
// desktop holds, and the window manager's borders fitted once.
#pragma once

#include <string>

struct SDL_Window;

namespace layer::sdl {

// Makes the window, hidden, with that outer size at that position; null when
// SDL makes none. Window() is it until DestroyWindow.
SDL_Window* MakeWindow(const std::string& name, int x, int y, int width, int height);
SDL_Window* Window();
// Destroys the window, if any, and forgets its sizes.
void DestroyWindow();

// Once, as the window opens and once the X11 files have it: from what the
// desktop says, the scale, and the window's size and place at it, on one
// monitor; then the largest client area.
void PlaceWindow(int x, int y, int outerWidth, int outerHeight);
// On Wayland, once SDL's drawable has a new size or the window a new output:
// where the output's scale has changed (the surface entered an output of
// another), chooses the scale again and sizes the window for it, and says
// so. A new size at the same output scale, as a player's resize gives, keeps
// the scale.
bool FollowPointScale();
// Each pixel of the client area is Scale() by Scale() device pixels.
int Scale();
// Device pixels to a unit of SDL's window sizes and positions: 1 on X11, a
// Wayland output's scale, whole or fractional, for a high-density window.
double PointScale();
// Brings a window size beyond the largest client area back to it; gives the
// window's size in SDL's units, each at most the largest.
void LimitSize(int& width, int& height);
// Once the window manager's borders are known, after the window is mapped,
// shrinks the client area by them, once.
void FitBorders();

}  // namespace layer::sdl
