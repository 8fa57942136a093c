// The SDL2 backend: the real window, its events, the clock and the keyboard.
// What SDL does not give on X11 is in the X11 files behind x11.h.
//
// The window surface is presented with framebuffer acceleration off, which on
// X11 puts pixels through shared memory instead of software OpenGL. When the
// surface is not XRGB8888 the client area lives in a staging buffer and is
// converted at each flush. A deep-colour window (10 bits a channel), whose
// pixel format SDL's window surface does not take, is converted the same way
// into an X image of the backend's own (x11_deep.cpp). The outer size asked for
// includes the window manager's borders, which are known only once the window
// is mapped; the client area is then shrunk by them once.
//
// Writes into the client area report what they changed, so the surface always
// holds what the screen shows and a flush sends only the changed part; a frame
// that changes nothing reaches the X server not at all. A new surface has never
// been shown, so the first flush after it sends the whole surface. The X server
// keeps no copy of a covered part of the window: when that part is uncovered,
// it is sent again from the surface, rectangle by rectangle as X reports them.
//
// The client area is never larger than the desktop, so the outer size is at
// most the desktop's plus the frame, as the platform's default largest tracking
// size; a larger size that reaches the window is brought back to that.
//
// The window must be seen by a person. Unless SDL_VIDEODRIVER names another
// video driver on purpose, only X11 is tried, never SDL's drivers that show
// nothing; when no X display answers, or the one that does cannot show the
// pictures faithfully (8-bit colour or a palette), or the connection to it is
// lost, the process ends through exits.h.
//
// Key state comes from the X server's keymap, whatever window has the focus; on
// other video drivers from SDL's keyboard state, which follows the window's
// focus. The window title arrives in code page 932 and goes to SDL in UTF-8;
// on X11 it is the icon name and the class too (x11_window.cpp), so task bars
// show it and the menu entry names it (StartupWMClass).
#include "backend.h"
#include "cp932.h"
#include "exits.h"
#include "keys.h"
#include "x11.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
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
    int maxWidth = INT_MAX;  // the largest client area: the desktop's size
    int maxHeight = INT_MAX;
    int borderAttempts = 0;
    bool shown = false;  // whether the whole surface has been sent since it was taken
    bool deep = false;   // whether the window is presented through x11_deep.cpp's image
};

State s;

// Why SDL's video could not start: what was tried and what answered.
std::string NoDisplayReason() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        return "the video driver SDL_VIDEODRIVER=\"" + std::string(driver) + "\" did not start (" +
               SDL_GetError() + ")";
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "DISPLAY is not set";
    return "no X display answers at " + x11::DisplayName();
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

// A size that reaches the window beyond the largest is brought back to it
// before a surface is made for it.
void ClampSize() {
    int width = 0, height = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    if (width <= s.maxWidth && height <= s.maxHeight) return;
    SDL_SetWindowSize(s.window, std::min(width, s.maxWidth), std::min(height, s.maxHeight));
}

void TakeSurface() {
    ClampSize();
    s.shown = false;
    if (s.deep) {
        s.surface = nullptr;
        SDL_GetWindowSize(s.window, &s.width, &s.height);
        s.width = std::min(s.width, s.maxWidth);
        s.height = std::min(s.height, s.maxHeight);
        if (!x11::TakeDeepImage(s.width, s.height)) s.width = s.height = 0;
        s.staging.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
        return;
    }
    s.surface = SDL_GetWindowSurface(s.window);
    s.width = s.surface ? s.surface->w : 0;
    s.height = s.surface ? s.surface->h : 0;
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
void PutOnScreen(const Box& box) {
    if (s.deep) {
        x11::SendDeep(box);
        return;
    }
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

// Undoes Open, also when it stopped half-way.
void Stop() {
    x11::StopDeep();
    if (s.window) {
        x11::QueueUnmapReport();
        SDL_DestroyWindow(s.window);
    }
    SDL_Quit();
    x11::Stop();
    s = State{};
}

bool Translate(const SDL_Event& e, Event& event) {
    switch (e.type) {
        case SDL_QUIT:
            event = Event{Event::Kind::Close};
            return true;
        case SDL_SYSWMEVENT:
            if (x11::Destroyed(e.syswm.msg)) {
                event = Event{Event::Kind::Close};
                return true;
            }
            x11::NoteKeyboardChange(e.syswm.msg);
            event = Event{Event::Kind::Uncovered};
            return x11::Uncovered(e.syswm.msg, event.area);
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    event = Event{Event::Kind::Close};
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    FitBorders();
                    // On X11 the Expose events themselves, taken above, say which parts.
                    if (x11::Attached()) return false;
                    event = Event{Event::Kind::Uncovered};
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
        case SDL_KEYUP: {
            const keys::Key* key = keys::FindSdl(e.key.keysym.sym);
            if (!key) return false;
            event = Event{e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp};
            event.virtualKey = key->virtualKey;
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return true;
        }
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
    // Taken when SDL_VIDEODRIVER is not set.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    x11::Start();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = NoDisplayReason();
        Stop();
        exits::EndWithoutDisplay(reason);
    }
    const std::string name = Utf8FromCp932(title);
    s.window = SDL_CreateWindow(name.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        Stop();
        return false;
    }
    s.outerWidth = width;
    s.outerHeight = height;
    s.borderAttempts = 0;
    x11::Attach(s.window);
    x11::NameAfterTitle(name);
    FindMaximumSize();
    if (SDL_GetWindowPixelFormat(s.window) == SDL_PIXELFORMAT_UNKNOWN) {
        std::string visualText;
        s.deep = x11::TakeDeepVisual(visualText);
        if (!s.deep && x11::Attached()) {
            const std::string reason = "the X display at " + x11::DisplayName() + " has " + visualText +
                                       ", which cannot show the pictures faithfully";
            Stop();
            exits::EndWithoutDisplay(reason);
        }
    }
    TakeSurface();
    return true;
}

// SDL takes one size, and on X11 the X11 files set them all; the largest
// shows best where the desktop scales it.
void SetIcon(const std::vector<IconImage>& icon) {
    if (!s.window || icon.empty()) return;
    if (x11::Attached()) {
        x11::SetIcon(icon);
        return;
    }
    const IconImage& largest = icon.back();
    // SDL copies the pixels, yet its surface wants them writable.
    std::vector<std::uint32_t> pixels = largest.pixels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), largest.width, largest.height, 32,
                                                              largest.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(s.window, surface);
    SDL_FreeSurface(surface);
}

void Show() {
    if (!s.window) return;
    x11::QueueMapReport();
    SDL_ShowWindow(s.window);
    TakeSurface();
}

void Close() {
    if (s.window) Stop();
}

PixelView Pixels() {
    if (!s.staging.empty()) return {s.staging.data(), s.width, s.height, s.width};
    if (!s.surface) return {};
    return {static_cast<std::uint32_t*>(s.surface->pixels), s.width, s.height, s.surface->pitch / 4};
}

void Flush(const Box& changed) {
    if (!s.surface && !s.deep) return;
    const Box all{0, 0, s.width, s.height};
    const Box box = s.shown ? Intersect(changed, all) : all;
    if (box.Empty()) return;
    s.shown = true;
    if (s.deep) {
        x11::ConvertDeep({s.staging.data(), s.width, s.height, s.width}, box);
    } else if (!s.staging.empty()) {
        auto* to = static_cast<std::uint8_t*>(s.surface->pixels) +
                   static_cast<std::ptrdiff_t>(box.top) * s.surface->pitch +
                   box.left * s.surface->format->BytesPerPixel;
        SDL_ConvertPixels(box.right - box.left, box.bottom - box.top, SDL_PIXELFORMAT_RGB888,
                          s.staging.data() + static_cast<std::ptrdiff_t>(box.top) * s.width + box.left,
                          s.width * 4, s.surface->format->format, to, s.surface->pitch);
    }
    PutOnScreen(box);
}

void ShowUncovered(const Box& area) {
    if ((!s.surface && !s.deep) || !s.shown) return;
    const Box box = Intersect(area, {0, 0, s.width, s.height});
    if (!box.Empty()) PutOnScreen(box);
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

bool KeyDown(int virtualKey) {
    const keys::Key* key = keys::Find(virtualKey);
    if (!key) return false;
    if (x11::Attached()) return x11::KeyDown(*key);
    SDL_PumpEvents();
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    return state && state[SDL_GetScancodeFromKey(key->sdlKey)];
}

}  // namespace layer::backend
