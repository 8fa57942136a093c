// The SDL backend's X11 display: error handlers, the destroyed window,
// uncovered rectangles and the wait on the connection.
//
// Another client can destroy the window outright. That ends the run as a close
// does, and the requests that fail because it is gone fail quietly instead of
// ending the process through Xlib's default error handler; SDL's waits for the
// window's map and unmap reports are answered ahead, since a destroyed window
// sends none. A lost connection ends the process with the layer's exit code.
#include "exits.h"
#include "x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdlib>
#include <type_traits>

namespace layer::x11 {
namespace {

static_assert(std::is_same_v<::Window, unsigned long>);

// The core protocol's TranslateCoordinates request, X_TranslateCoords in
// <X11/Xproto.h>, whose BOOL would clash with the layer's.
constexpr unsigned char kTranslateCoords = 40;

struct State {
    Display* display = nullptr;
    ::Window window = 0;
    bool windowGone = false;  // whether another client has destroyed it
    XErrorHandler previousHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;
    unsigned long takenFrom = 0;  // the next request when SDL last took the events
};

State s;

int OnConnectionLost(Display*) { exits::EndDisplayLost("the X display at " + DisplayName()); }

// Once a request about the destroyed window fails, SDL's later requests fail
// too where they use what the failed one should have given: a graphics context
// never made, or the parent window of a tree never read, which is then any value.
int OnError(Display* display, XErrorEvent* error) {
    const bool aboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (aboutWindow && s.window && error->resourceid == s.window) s.windowGone = true;
    if (s.windowGone && (aboutWindow || error->error_code == BadGC)) return 0;
    // SDL finds the window's place on a configure report by asking for its
    // parent, then translating from it. A window manager that drops its frame
    // in between, as it does when another client destroys the window, fails the
    // translation before the destruction is reported; newer SDL versions take
    // that failure as harmless themselves.
    if (error->error_code == BadWindow && error->request_code == kTranslateCoords) return 0;
    if (TakeShmAttachError(error->request_code, error->minor_code)) return 0;
    return s.previousHandler ? s.previousHandler(display, error) : 0;
}

// A report queued ahead of SDL's wait for it. A real one that follows goes
// unread or is taken as a repeat.
void QueueReport(int type) {
    if (!s.display) return;
    XEvent report{};
    report.type = type;
    report.xany.display = s.display;
    if (type == MapNotify) {
        report.xmap.event = s.window;
        report.xmap.window = s.window;
    } else {
        report.xunmap.event = s.window;
        report.xunmap.window = s.window;
    }
    XPutBackEvent(s.display, &report);
}

}  // namespace

void Start() {
    s.previousHandler = XSetErrorHandler(OnError);
    s.previousIoHandler = XSetIOErrorHandler(OnConnectionLost);
}

void Attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    s.display = info.info.x11.display;
    s.window = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    WatchKeyboard();
}

bool Attached() { return s.display != nullptr; }

void Stop() {
    ForgetKeyboard();
    XSetErrorHandler(s.previousHandler);
    XSetIOErrorHandler(s.previousIoHandler);
    s = State{};
}

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? "DISPLAY=\"" + std::string(name) + "\"" : "DISPLAY unset";
}

bool Destroyed(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != DestroyNotify ||
        msg->msg.x11.event.xdestroywindow.window != s.window) {
        return false;
    }
    s.windowGone = true;
    return true;
}

bool Uncovered(const SDL_SysWMmsg* msg, Box& area) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != Expose) return false;
    const XExposeEvent& expose = msg->msg.x11.event.xexpose;
    if (expose.window != s.window) return false;
    area = {expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
    return true;
}

void QueueMapReport() { QueueReport(MapNotify); }

void QueueUnmapReport() { QueueReport(UnmapNotify); }

void NoteEventsTaken() { s.takenFrom = NextRequest(s.display); }

bool EventsMayWait() { return XQLength(s.display) > 0 || NextRequest(s.display) != s.takenFrom; }

bool WaitForInput(int timeoutMs) {
    if (XQLength(s.display) > 0) return true;
    pollfd socket{ConnectionNumber(s.display), POLLIN, 0};
    return poll(&socket, 1, timeoutMs) != 0;
}

_XDisplay* Connection() { return s.display; }

unsigned long WindowId() { return s.window; }

}  // namespace layer::x11
