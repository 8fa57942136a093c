// The backend under the layer: one window's pixels, its events, the clock and
// the keyboard. One backend is linked into a program: SDL2 and X11 for the real
// window (backend_sdl.cpp, with x11.h), the page's (backend_web.cpp), or the
// headless one for tests (backend_headless.cpp), which is written as the
// template for the next.
//
// The contract: a backend defines every call below, and reads this header and
// base/ alone; what it needs is handed to it (a UTF-8 title, an icon's pixels).
// The window area (core/) calls it for the window, its events and the clock,
// the window's pixels (surface/screen.cpp) for the pixels and the present. A
// backend that shows a real window ends the process through exits.h when no
// display can show it or the display is lost. What a window system may not give is marked optional:
// there the call keeps its meaning in the weaker form the comment gives.
#pragma once

#include "icon.h"
#include "pixels.h"
#include "win32_layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace layer::backend {

struct Event {
    enum class Kind {
        Close,        // the close box, Alt+F4 through a window manager, SIGINT or SIGTERM
        Uncovered,    // part of the client area was uncovered; its pixels still hold what it showed
        Resized,      // the client area has a new size and undefined contents
        KeyDown,
        KeyUp,
        MouseMove,
        ButtonDown,
        ButtonUp,
    };
    Kind kind;
    int x = 0;           // mouse position in the client area
    int y = 0;
    Box area = {};       // for Uncovered: the part uncovered
    int button = 0;      // 1 left, 2 middle, 3 right
    int clicks = 1;      // 2 for the second press of a double click
    int virtualKey = 0;  // for key events
    bool alt = false;
};

// Makes the window, hidden, with the given outer size at the given position;
// the title is in UTF-8.
bool Open(const char* title, int x, int y, int width, int height);
// Called once the window is made, before it is shown: the icon the desktop
// shows for it, at each size given.
void SetIcon(const std::vector<IconImage>& icon);
void Show();
void Close();

// The client area's pixels; valid until the window is shown or closed, or a
// Resized event is taken, each of which may make new ones.
PixelView Pixels();
// The present: puts that part of Pixels() on the screen; an empty box sends
// nothing. The layer decides what to send (surface/screen.cpp): after new
// pixels, all of them.
void Present(const Box& box);
// Puts that part of the client area on the screen again as it was last
// presented, once part of it was uncovered; called only after a present.
void ShowUncovered(const Box& area);

// The texts on the window, in reading order and UTF-8, given when they change
// (runs.h), for a backend that can tell them to whoever cannot see the
// pixels. Optional: a backend may do nothing with them.
void ShowTexts(const std::vector<std::string>& texts);
// Takes the next event, waiting for one until deadlineMs at the latest: when
// the message loop's next timer falls due, UINT64_MAX while no timer runs. A
// deadline that has passed only looks: that of a timer already due, or 0 when
// the loop has a paint to hand out and no timer is due.
bool WaitEvent(Event& event, std::uint64_t deadlineMs);
// Milliseconds on a monotonic clock.
std::uint64_t NowMs();

// The physical state of a key. Optional in part: whatever window has the focus
// where the window system tells (X11), else while the window has the focus.
bool KeyDown(int virtualKey);

}  // namespace layer::backend
