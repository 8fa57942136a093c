// The window's pixels and the present; see screen.h. The backend makes the
// pixels and puts them on the screen (backend.h); this file decides what it
// sends.
#include "screen.h"

#include "backend.h"
#include "changes.h"

namespace layer {
namespace {

struct State {
    HWND window = nullptr;  // the window the backend shows
    PixelView pixels;       // its client area, as the backend last made it
    bool shown = false;     // whether the screen holds those pixels
};

State s;

}  // namespace

void TakePixels(HWND window) {
    s = {window, backend::Pixels(), false};
    changes::MarkWindowLost(window);
}

void DropPixels(HWND window) {
    if (window == s.window) s = {};
}

PixelView WindowPixels(HWND window) { return window && window == s.window ? s.pixels : PixelView{}; }

void PresentWindow(HWND window, const Box& changed) {
    if (!window || window != s.window || !s.pixels.pixels) return;
    const Box all{0, 0, s.pixels.width, s.pixels.height};
    backend::Present(s.shown ? Intersect(changed, all) : all);
    s.shown = true;
}

void ShowUncovered(HWND window, const Box& area) {
    if (window && window == s.window && s.shown) backend::ShowUncovered(area);
}

}  // namespace layer
