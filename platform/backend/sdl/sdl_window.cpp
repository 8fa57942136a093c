// The SDL window's making and its size; see sdl_window.h.
//
// The window asks for high density: on a Wayland output of scale o, o is the
// desktop's scale and SDL's sizes and positions are the device's divided by o.
// The window opens wholly on one monitor at the scale that fits it, placed by
// the scale's choice (SDL 2.26 knows outputs, not RandR's monitors, and could
// straddle two).
//
// Limits: the client area is never larger than the desktop, the outer size at
// most the desktop's plus the frame; the borders shrink the client area once,
// as soon as one of kBorderAttempts exposures finds them.
#include "sdl_window.h"

#include "notice.h"
#include "scale.h"
#include "x11.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace layer::sdl {
namespace {

constexpr int kBorderAttempts = 50;

struct State {
    SDL_Window* window = nullptr;
    int scale = 1;
    int pointScale = 1;
    int outerWidth = 0;  // the outer size asked for, in the game's pixels
    int outerHeight = 0;
    int maxWidth = INT_MAX;  // the largest client area: the desktop's size, in device pixels
    int maxHeight = INT_MAX;
    int borderAttempts = 0;
};

State s;

int ReadPointScale() {
    int width = 0, height = 0, deviceWidth = 0, deviceHeight = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    SDL_GetWindowSizeInPixels(s.window, &deviceWidth, &deviceHeight);
    return width > 0 && deviceWidth > width ? deviceWidth / width : 1;
}

// A length of device pixels in SDL's units, rounded up so that it holds them.
int FromDevicePixels(int length) { return (length + s.pointScale - 1) / s.pointScale; }

// On X11 the X11 files read what the desktop says; elsewhere the video
// driver's own scale (a Wayland output's, for a high-density window) is the
// desktop's window scaling factor, and the work area is the one SDL knows, in
// device pixels.
void ChooseScale(int x, int y, int outerWidth, int outerHeight) {
    scale::Desktop desktop = x11::ReadDesktop();
    if (!x11::Attached()) desktop.windowScaling = s.pointScale;
    SDL_Rect usable;
    const int display = std::max(SDL_GetWindowDisplayIndex(s.window), 0);
    if (desktop.monitors.empty() && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        const int o = s.pointScale;
        desktop.workArea = {usable.x * o, usable.y * o, usable.w * o, usable.h * o};
    }
    const scale::Choice choice = scale::Choose(std::getenv("KESTRAVON_SCALE"), std::getenv("GDK_SCALE"), desktop, x,
                                               y, outerWidth, outerHeight);
    s.scale = choice.scale;
    if (!choice.message.empty()) TellPlayer(choice.message);
    if (s.scale > 1 || s.pointScale > 1) {
        SDL_SetWindowSize(s.window, FromDevicePixels(s.scale * outerWidth), FromDevicePixels(s.scale * outerHeight));
    }
    SDL_SetWindowPosition(s.window, FromDevicePixels(choice.x), FromDevicePixels(choice.y));
}

// The largest client area: the bounds of all the desktop's screens together.
void FindMaximumSize() {
    SDL_Rect desktop{0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&desktop, &bounds, &desktop);
    }
    if (desktop.w <= 0 || desktop.h <= 0) return;
    s.maxWidth = desktop.w;
    s.maxHeight = desktop.h;
    SDL_SetWindowMaximumSize(s.window, s.maxWidth, s.maxHeight);
}

}  // namespace

SDL_Window* MakeWindow(const std::string& name, int x, int y, int width, int height) {
    constexpr Uint32 kFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    s.window = SDL_CreateWindow(name.c_str(), x, y, width, height, kFlags);
    return s.window;
}

SDL_Window* Window() { return s.window; }

void DestroyWindow() {
    if (s.window) {
        x11::QueueUnmapReport();
        SDL_DestroyWindow(s.window);
    }
    s = State{};
}

void PlaceWindow(int x, int y, int outerWidth, int outerHeight) {
    s.outerWidth = outerWidth;
    s.outerHeight = outerHeight;
    s.borderAttempts = 0;
    s.pointScale = ReadPointScale();
    ChooseScale(x, y, outerWidth, outerHeight);
    FindMaximumSize();
}

int Scale() { return s.scale; }

int PointScale() { return s.pointScale; }

void LimitSize(int& width, int& height) {
    SDL_GetWindowSize(s.window, &width, &height);
    if (width > s.maxWidth || height > s.maxHeight) {
        SDL_SetWindowSize(s.window, std::min(width, s.maxWidth), std::min(height, s.maxHeight));
        SDL_GetWindowSize(s.window, &width, &height);
    }
    width = std::min(width, s.maxWidth);
    height = std::min(height, s.maxHeight);
}

void FitBorders() {
    if (s.borderAttempts >= kBorderAttempts) return;
    ++s.borderAttempts;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    s.borderAttempts = kBorderAttempts;
    const int k = s.scale;
    SDL_SetWindowSize(s.window, (k * s.outerWidth - left - right) / k * k,
                      (k * s.outerHeight - top - bottom) / k * k);
}

}  // namespace layer::sdl
