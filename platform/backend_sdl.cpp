// The SDL2 backend: the real window, its events, the clock and the keyboard.
//
// The window surface is presented with framebuffer acceleration off, which on
// X11 puts pixels through shared memory instead of software OpenGL. When the
// surface is not XRGB8888 the client area lives in a staging buffer and is
// converted at each flush. The outer size asked for includes the window
// manager's borders, which are known only once the window is mapped; the client
// area is then shrunk by them once.
//
// Writes into the client area report what they changed, so the surface always
// holds what the screen shows and a flush sends only the changed part; a frame
// that changes nothing reaches the X server not at all. A new surface has never
// been shown, so the first flush after it sends the whole surface. The X server
// keeps no copy of a covered part of the window: when that part is uncovered,
// it is sent again from the surface, rectangle by rectangle as X reports them.
//
// Key state comes from the X server's keymap, whatever window has the focus; on
// other video drivers from SDL's keyboard state. Letter keys are found by the
// letter they produce in the current layout.
//
// On X11 another client can destroy the window outright. That ends the run as a
// close does, and the requests that still name the window fail quietly instead
// of ending the process through Xlib's default error handler; SDL's waits for
// the window's map and unmap reports are answered ahead, since a destroyed
// window sends none.
#include "backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iconv.h>

#include <string>
#include <vector>

namespace layer::backend {
namespace {

constexpr int kBorderAttempts = 50;

struct State {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::vector<std::uint32_t> staging;  // used when the surface is not XRGB8888
    int width = 0;
    int height = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    int borderAttempts = 0;
    bool shown = false;  // whether the whole surface has been sent since it was taken
    Display* display = nullptr;  // the X connection, when SDL runs on X11
    ::Window xWindow = 0;
    XErrorHandler previousHandler = nullptr;
};

State s;

// Window titles arrive in code page 932; SDL wants UTF-8.
std::string Utf8(const char* text) {
    std::string in(text);
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out(in.size() * 3 + 1, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    out.resize(out.size() - toLeft);
    return out;
}

void TakeSurface() {
    s.surface = SDL_GetWindowSurface(s.window);
    s.width = s.surface ? s.surface->w : 0;
    s.height = s.surface ? s.surface->h : 0;
    s.shown = false;
    const bool direct = s.surface && s.surface->format->format == SDL_PIXELFORMAT_RGB888;
    if (direct) {
        s.staging.clear();
    } else {
        s.staging.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    }
}

void FitBorders() {
    if (s.borderAttempts >= kBorderAttempts) return;
    ++s.borderAttempts;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    s.borderAttempts = kBorderAttempts;
    SDL_SetWindowSize(s.window, s.outerWidth - left - right, s.outerHeight - top - bottom);
}

// Puts that part of the surface on the screen.
void Send(const Box& box) {
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

int OnXError(Display* display, XErrorEvent* error) {
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && s.xWindow && error->resourceid == s.xWindow) return 0;
    return s.previousHandler ? s.previousHandler(display, error) : 0;
}

bool Destroyed(const SDL_SysWMmsg* msg) {
    return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
           msg->msg.x11.event.xdestroywindow.window == s.xWindow;
}

// The rectangle of an X Expose event for the window; SDL's own exposure event
// says only that one came.
bool Uncovered(const SDL_SysWMmsg* msg, Box& area) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != Expose) return false;
    const XExposeEvent& expose = msg->msg.x11.event.xexpose;
    if (expose.window != s.xWindow) return false;
    area = {expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
    return true;
}

// SDL waits for the X server to report the window mapped when it shows it, and
// unmapped when it destroys it. A window that another client has destroyed
// reports neither, and the wait would never end, so the report SDL waits for is
// queued ahead of the call. A real one that follows goes unread or is taken as
// a repeat.
void QueueWindowReport(int type) {
    if (!s.display) return;
    XEvent report{};
    report.type = type;
    report.xany.display = s.display;
    if (type == MapNotify) {
        report.xmap.event = s.xWindow;
        report.xmap.window = s.xWindow;
    } else {
        report.xunmap.event = s.xWindow;
        report.xunmap.window = s.xWindow;
    }
    XPutBackEvent(s.display, &report);
}

// Undoes Open, also when it stopped half-way.
void Stop() {
    if (s.window) {
        QueueWindowReport(UnmapNotify);
        SDL_DestroyWindow(s.window);
    }
    SDL_Quit();
    XSetErrorHandler(s.previousHandler);
    s = State{};
}

KeySym SymbolOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey == VK_SPACE) return XK_space;
    if (virtualKey == VK_F4) return XK_F4;
    return NoSymbol;
}

SDL_Keycode SdlKeyOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return SDLK_0 + (virtualKey - '0');
    if (virtualKey == VK_SPACE) return SDLK_SPACE;
    if (virtualKey == VK_F4) return SDLK_F4;
    return SDLK_UNKNOWN;
}

int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key == SDLK_SPACE) return VK_SPACE;
    if (key == SDLK_F4) return VK_F4;
    return 0;
}

bool Translate(const SDL_Event& e, Event& event) {
    switch (e.type) {
        case SDL_QUIT:
            event = Event{Event::Kind::Close};
            return true;
        case SDL_SYSWMEVENT:
            if (Destroyed(e.syswm.msg)) {
                event = Event{Event::Kind::Close};
                return true;
            }
            event = Event{Event::Kind::Exposed};
            return Uncovered(e.syswm.msg, event.area);
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    event = Event{Event::Kind::Close};
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    FitBorders();
                    // On X11 the Expose events themselves, taken above, say which parts.
                    if (s.display) return false;
                    event = Event{Event::Kind::Exposed};
                    event.area = {0, 0, s.width, s.height};
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    TakeSurface();
                    event = Event{Event::Kind::Resized};
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event = Event{e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp};
            event.virtualKey = VirtualKeyOf(e.key.keysym.sym);
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return event.virtualKey != 0;
        case SDL_MOUSEMOTION:
            event = Event{Event::Kind::MouseMove};
            event.x = e.motion.x;
            event.y = e.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event = Event{e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::ButtonDown : Event::Kind::ButtonUp};
            event.x = e.button.x;
            event.y = e.button.y;
            event.button = e.button.button;
            event.clicks = e.button.clicks;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Open(const char* title, int x, int y, int width, int height) {
    if (s.window || width <= 0 || height <= 0) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Installed before SDL starts: SDL's own handler passes errors on to it,
    // and puts it back before closing its connections, whose last errors may
    // still be about a destroyed window.
    s.previousHandler = XSetErrorHandler(OnXError);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Stop();
        return false;
    }
    s.window = SDL_CreateWindow(Utf8(title).c_str(), x, y, width, height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        Stop();
        return false;
    }
    s.outerWidth = width;
    s.outerHeight = height;
    s.borderAttempts = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(s.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        s.display = info.info.x11.display;
        s.xWindow = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    TakeSurface();
    return true;
}

void Show() {
    if (!s.window) return;
    QueueWindowReport(MapNotify);
    SDL_ShowWindow(s.window);
    TakeSurface();
}

void Close() {
    if (s.window) Stop();
}

PixelView Pixels() {
    if (!s.surface) return {};
    if (!s.staging.empty()) return {s.staging.data(), s.width, s.height, s.width};
    return {static_cast<std::uint32_t*>(s.surface->pixels), s.width, s.height, s.surface->pitch / 4};
}

void Flush(const Box& changed) {
    if (!s.surface) return;
    const Box all{0, 0, s.width, s.height};
    const Box box = s.shown ? Intersect(changed, all) : all;
    if (box.Empty()) return;
    s.shown = true;
    if (!s.staging.empty()) {
        auto* to = static_cast<std::uint8_t*>(s.surface->pixels) +
                   static_cast<std::ptrdiff_t>(box.top) * s.surface->pitch +
                   box.left * s.surface->format->BytesPerPixel;
        SDL_ConvertPixels(box.right - box.left, box.bottom - box.top, SDL_PIXELFORMAT_RGB888,
                          s.staging.data() + static_cast<std::ptrdiff_t>(box.top) * s.width + box.left,
                          s.width * 4, s.surface->format->format, to, s.surface->pitch);
    }
    Send(box);
}

void Reshow(const Box& area) {
    if (!s.surface || !s.shown) return;
    const Box box = Intersect(area, {0, 0, s.width, s.height});
    if (!box.Empty()) Send(box);
}

bool WaitEvent(Event& event, std::uint64_t deadlineMs) {
    for (;;) {
        const std::uint64_t now = NowMs();
        int timeout = 0;
        if (deadlineMs == UINT64_MAX) {
            timeout = -1;
        } else if (deadlineMs > now) {
            timeout = static_cast<int>(std::min<std::uint64_t>(deadlineMs - now, 1000));
        }
        SDL_Event e;
        const int got = timeout == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
        if (!got) {
            if (timeout == 0 || NowMs() >= deadlineMs) return false;
            continue;
        }
        if (Translate(e, event)) return true;
    }
}

std::uint64_t NowMs() { return SDL_GetTicks64(); }

void TimerFired() {}

bool KeyDown(int virtualKey) {
    if (s.display) {
        const KeySym symbol = SymbolOf(virtualKey);
        if (symbol == NoSymbol) return false;
        const KeyCode code = XKeysymToKeycode(s.display, symbol);
        if (code == 0) return false;
        char keys[32];
        XQueryKeymap(s.display, keys);
        return (keys[code / 8] >> (code % 8)) & 1;
    }
    const SDL_Keycode key = SdlKeyOf(virtualKey);
    if (key == SDLK_UNKNOWN) return false;
    SDL_PumpEvents();
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    return state && state[SDL_GetScancodeFromKey(key)];
}

void PlgBltCalled(const POINT*) {}

}  // namespace layer::backend
