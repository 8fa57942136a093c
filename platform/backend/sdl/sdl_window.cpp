// The SDL window's making and its size; see sdl_window.h.
//
// The window asks for high density: on a Wayland output of scale o, o is the
// desktop's scale and SDL's sizes and positions are the device's divided by o.
// At a fractional o SDL draws through a viewport, its drawable o times the
// window's size in its units, rounded; the window is given the size in its
// units whose drawable is k times the frame exactly where one is, else the
// smallest that holds it, found by asking SDL. SDL tells o only through the
// drawable, as its ratio to the window's size. The window opens wholly on one
// monitor at the scale that fits it, placed by the scale's choice (SDL 2.26
// knows outputs, not RandR's monitors, and could straddle two).
//
// On Wayland k is chosen again whenever o changes, as the surface enters or
// leaves outputs (SDL takes the largest scale of the outputs it is on, and of
// all of them before it is on one): the window is sized for the new k. A
// resize by the player keeps k.
//
// Limits: the client area is never larger than the desktop, the outer size at
// most the desktop's plus the frame; the borders shrink the client area once,
// as soon as one of kBorderAttempts exposures finds them. SDL 2.26 does not
// follow a change of scale of the output the surface is on until the surface
// enters another; until then the compositor stretches the window.
#include "sdl_window.h"

#include "notice.h"
#include "scale.h"
#include "x11.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace layer::sdl {
namespace {

constexpr int kBorderAttempts = 50;
// The sizes tried for a drawable of a given size, each a step up from one that
// holds too little.
constexpr int kSizeAttempts = 16;

struct State {
    SDL_Window* window = nullptr;
    int scale = 1;
    double pointScale = 1;  // device pixels to a unit of SDL's sizes, as k was last chosen
    int pointWidth = 0;     // the window's width in SDL's units it was read at
    int x = 0;              // the position asked for, in the game's pixels
    int y = 0;
    int outerWidth = 0;     // the outer size asked for, in the game's pixels
    int outerHeight = 0;
    std::string told;       // the last line the choice said
    int maxWidth = INT_MAX;  // the largest client area: the desktop's size, in device pixels
    int maxHeight = INT_MAX;
    int borderAttempts = 0;
};

State s;

struct Reading {
    double scale = 1;
    int width = 0;  // the window's width in SDL's units
};

// The drawable's width to the window's: o, to within half a device pixel of
// that width, as SDL rounds the drawable.
Reading ReadPointScale() {
    int width = 0, height = 0, deviceWidth = 0, deviceHeight = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    SDL_GetWindowSizeInPixels(s.window, &deviceWidth, &deviceHeight);
    if (width <= 0 || deviceWidth <= 0) return {};
    return {static_cast<double>(deviceWidth) / width, width};
}

// A length of device pixels in SDL's units, rounded up so that it holds them.
int FromDevicePixels(int length) { return static_cast<int>(std::ceil(length / s.pointScale)); }

// Gives the window the size in SDL's units of the smallest drawable that holds
// width by height device pixels: from below o's bounds, a step up while SDL's
// drawable holds too little.
void SizeForDevicePixels(int width, int height) {
    int deviceWidth = 0, deviceHeight = 0, unitsWidth = 0, unitsHeight = 0;
    SDL_GetWindowSize(s.window, &unitsWidth, &unitsHeight);
    SDL_GetWindowSizeInPixels(s.window, &deviceWidth, &deviceHeight);
    if (unitsWidth <= 0 || unitsHeight <= 0) return;
    // o is at most (drawable + 1/2) / units; from there a size too small or right.
    const auto below = [](int device, int units, int length) {
        return std::max(1, static_cast<int>(std::floor((length - 0.5) * units / (device + 0.5))));
    };
    unitsWidth = below(deviceWidth, unitsWidth, width);
    unitsHeight = below(deviceHeight, unitsHeight, height);
    for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
        SDL_SetWindowSize(s.window, unitsWidth, unitsHeight);
        SDL_GetWindowSizeInPixels(s.window, &deviceWidth, &deviceHeight);
        if (deviceWidth >= width && deviceHeight >= height) return;
        if (deviceWidth < width) ++unitsWidth;
        if (deviceHeight < height) ++unitsHeight;
    }
}

// On X11 the X11 files read what the desktop says; elsewhere the video
// driver's own scale (a Wayland output's, for a high-density window) is the
// output's scale, and the work area is the one SDL knows, in device pixels.
// The choice's line is said once, not again at each new choice.
void ChooseScale() {
    const int outerWidth = s.outerWidth, outerHeight = s.outerHeight;
    scale::Desktop desktop = x11::ReadDesktop();
    if (!x11::Attached()) desktop.outputScale = s.pointScale;
    SDL_Rect usable;
    const int display = std::max(SDL_GetWindowDisplayIndex(s.window), 0);
    if (desktop.monitors.empty() && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        const auto device = [](int length) { return static_cast<int>(std::floor(length * s.pointScale)); };
        desktop.workArea = {device(usable.x), device(usable.y), device(usable.w), device(usable.h)};
    }
    const scale::Choice choice = scale::Choose(std::getenv("KESTRAVON_SCALE"), std::getenv("GDK_SCALE"), desktop,
                                               s.x, s.y, outerWidth, outerHeight);
    s.scale = choice.scale;
    if (!choice.message.empty() && choice.message != s.told) TellPlayer(choice.message);
    s.told = choice.message;
    if (!x11::Attached()) {
        SizeForDevicePixels(s.scale * outerWidth, s.scale * outerHeight);
    } else if (s.scale > 1) {
        SDL_SetWindowSize(s.window, s.scale * outerWidth, s.scale * outerHeight);
    }
    SDL_SetWindowPosition(s.window, FromDevicePixels(choice.x), FromDevicePixels(choice.y));
}

// Whether o has changed since it was last read, beyond what two readings of
// the same o can differ by: half a device pixel over the width each was read at.
bool PointScaleChanged(const Reading& now) {
    if (now.width <= 0 || s.pointWidth <= 0) return false;
    const double error = 0.5 / now.width + 0.5 / s.pointWidth;
    return std::fabs(now.scale - s.pointScale) > error;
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
    s.x = x;
    s.y = y;
    s.outerWidth = outerWidth;
    s.outerHeight = outerHeight;
    s.borderAttempts = 0;
    const Reading now = ReadPointScale();
    s.pointScale = now.scale;
    s.pointWidth = now.width;
    ChooseScale();
    FindMaximumSize();
}

bool FollowPointScale() {
    if (x11::Attached() || s.outerWidth <= 0) return false;
    const Reading now = ReadPointScale();
    if (!PointScaleChanged(now)) return false;
    s.pointScale = now.scale;
    s.pointWidth = now.width;
    ChooseScale();
    return true;
}

int Scale() { return s.scale; }

double PointScale() { return s.pointScale; }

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
