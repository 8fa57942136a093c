// The web backend: the window as a canvas of the page, its events from the
// page's, the clock from the page's timers (the page's side is backend_web.js).
//
// Implements backend.h for a program built with emscripten. The message loop's
// wait hands the page back to the browser (Asyncify) and resumes on the first
// key event, or the page's closing, or the deadline's timeout: no busy loop.
//
// Limits: the canvas is the client area, at the outer size asked for and never
// resized or uncovered; its title becomes the page's and names the canvas, an
// image to screen readers, which are told the window's texts in a live region
// of the page (page_texts.js). Keys count only while the
// page has the focus, and are all released when it loses it; the mouse is not
// read. No window icon: the page's tab shows the page's own.
#include "backend.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
// backend_web.js
void kestravon_open(const char* title, int width, int height);
void kestravon_show();
void kestravon_close();
void kestravon_flush(const std::uint32_t* pixels, int stride, int left, int top, int right, int bottom);
// Takes the next page event into kind, virtualKey and alt; false when none is queued.
int kestravon_take_event(int* kind, int* virtualKey, int* alt);
// Waits until a page event is queued or the clock reaches deadline (-1: no
// deadline); true when it ended by the deadline, at once if it has passed.
int kestravon_wait(double deadline);
int kestravon_key_down(int virtualKey);
// The page's monotonic clock, in milliseconds.
double kestravon_now();
// page_texts.js: the window's texts, a line each.
void kestravon_texts(const char* texts);
}

namespace layer {
namespace {

// The event kinds backend_web.js queues.
enum PageEvent { kPageClose = 0, kPageKeyDown = 1, kPageKeyUp = 2 };

struct State {
    bool open = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

State s;

bool TakeEvent(backend::Event& event) {
    int kind = 0, virtualKey = 0, alt = 0;
    if (!kestravon_take_event(&kind, &virtualKey, &alt)) return false;
    switch (kind) {
        case kPageKeyDown:
        case kPageKeyUp:
            event = backend::Event{kind == kPageKeyDown ? backend::Event::Kind::KeyDown : backend::Event::Kind::KeyUp};
            event.virtualKey = virtualKey;
            event.alt = alt != 0;
            return true;
        default:
            event = backend::Event{backend::Event::Kind::Close};
            return true;
    }
}

}  // namespace

namespace backend {

bool Open(const char* title, int, int, int width, int height) {
    if (s.open || width <= 0 || height <= 0) return false;
    s.open = true;
    s.width = width;
    s.height = height;
    s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    kestravon_open(title, width, height);
    return true;
}

void SetIcon(const std::vector<IconImage>&) {}

void Show() { kestravon_show(); }

void Close() {
    if (!s.open) return;
    kestravon_close();
    s = State{};
}

PixelView Pixels() {
    if (!s.open) return {};
    return {s.pixels.data(), s.width, s.height, s.width};
}

void Present(const Box& box) {
    if (!s.open || box.Empty()) return;
    kestravon_flush(s.pixels.data(), s.width, box.left, box.top, box.right, box.bottom);
}

// The canvas keeps what was drawn on it: nothing is ever uncovered.
void ShowUncovered(const Box&) {}

void ShowTexts(const std::vector<std::string>& texts) {
    std::string lines;
    for (const std::string& text : texts) {
        if (!lines.empty()) lines += '\n';
        lines += text;
    }
    kestravon_texts(lines.c_str());
}

bool WaitEvent(Event& event, std::uint64_t deadlineMs) {
    for (;;) {
        if (TakeEvent(event)) return true;
        if (kestravon_wait(deadlineMs == UINT64_MAX ? -1.0 : static_cast<double>(deadlineMs))) {
            return TakeEvent(event);
        }
    }
}

std::uint64_t NowMs() { return static_cast<std::uint64_t>(kestravon_now()); }

bool KeyDown(int virtualKey) { return kestravon_key_down(virtualKey) != 0; }

}  // namespace backend
}  // namespace layer
