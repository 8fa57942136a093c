// The SDL2 backend: the calls of backend.h over SDL's window on the video
// driver that can show it; the window's size (sdl_window.h), the way its
// pixels go onto the screen (sdl_screen.h), its events (sdl_events.h) and the
// keyboard (sdl_keyboard.h) are each in a file of their own, and what SDL does
// not give on X11 in the X11 files behind x11.h.
//
// Limits: unless SDL_VIDEODRIVER names a video driver, only Wayland (where
// WAYLAND_DISPLAY says the desktop is one; wayland.h) and then X11 are tried,
// never SDL's drivers that show nothing. Where Wayland was taken by default, a
// window that cannot show its pixels there (no GL driver gives SDL a renderer)
// is made on X11 instead, which the player is told in one line; no display,
// a window that cannot show them, or a lost connection end the process through
// exits.h. Key state comes from the X server (x11_keyboard.cpp) whatever
// window has the focus, on other video drivers from SDL's, which follows the
// focus (sdl_keyboard.cpp). On X11, SIGINT or SIGTERM that comes while the
// wait is not running ends the run at SDL's next upkeep, within kUpkeepMs,
// instead of the next tick. The title, in UTF-8, goes to SDL
// and on X11 is the icon name and class too (x11_window.cpp), which task bars
// show and the menu entry names (StartupWMClass).
#include "backend.h"
#include "exits.h"
#include "key_table.h"
#include "notice.h"
#include "sdl_events.h"
#include "sdl_keyboard.h"
#include "sdl_screen.h"
#include "sdl_window.h"
#include "wayland.h"
#include "x11.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace layer::backend {
namespace {

// On X11, how long SDL goes without taking the events at the most, for its own
// upkeep between them: the screen saver kept off, the focus settled, a signal
// turned into a quit.
constexpr std::uint64_t kUpkeepMs = 100;

struct State {
    std::uint64_t takenMs = 0;  // on X11, when SDL last took the events
};

State s;

// Why SDL's X11 video driver could not start.
std::string NoXDisplayReason() {
    const char* name = std::getenv("DISPLAY");
    return !name || !*name ? "DISPLAY is not set" : "no X display answers at " + x11::DisplayName();
}

// Why SDL's video could not start: what was tried and what answered.
std::string NoDisplayReason() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        return "the video driver SDL_VIDEODRIVER=\"" + std::string(driver) + "\" did not start (" +
               SDL_GetError() + ")";
    }
    if (!wayland::Session()) return NoXDisplayReason();
    return "no Wayland compositor answers at " + wayland::DisplayName() + " and " + NoXDisplayReason();
}

// Undoes Open, also when it stopped half-way.
void Stop() {
    sdl::StopScreen();
    sdl::DestroyWindow();
    SDL_Quit();
    x11::Stop();
    s = State{};
}

// Ends the process, at once, with the reason there is no display to show the
// window on.
[[noreturn]] void EndWithoutDisplay(const std::string& reason) {
    Stop();
    exits::EndWithoutDisplay(reason);
}

bool OnWayland() { return std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// The window, hidden, and on Wayland, where it has no surface of its own, its
// renderer; null when SDL makes no window. Where Wayland was taken by default
// and gives neither, the desktop's X server is tried instead, as when no
// compositor answers; where it was asked for, the process ends at once.
SDL_Window* MakeWindow(const std::string& name, int x, int y, int width, int height) {
    SDL_Window* window = sdl::MakeWindow(name, x, y, width, height);
    if (!OnWayland() || (window && sdl::FindWay())) return window;
    const std::string why = std::string("SDL's wayland video driver gives the window neither a surface nor a "
                                        "renderer (") + SDL_GetError() + ")";
    if (!std::getenv("SDL_VIDEODRIVER")) {
        sdl::DestroyWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            TellPlayer(why + ", so the window opens on the desktop's X server instead; a GL driver (Mesa's EGL "
                             "and OpenGL libraries) lets it be a Wayland window");
            return sdl::MakeWindow(name, x, y, width, height);
        }
        EndWithoutDisplay(why + ", and " + NoXDisplayReason());
    }
    if (!window) return nullptr;
    EndWithoutDisplay(why);
}

}  // namespace

bool Open(const char* title, int x, int y, int width, int height) {
    if (sdl::Window() || width <= 0 || height <= 0) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Taken when SDL_VIDEODRIVER is not set: on a Wayland desktop its own
    // compositor first, then its X server; elsewhere X11 alone.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland::Session() ? "wayland,x11" : "x11");
    x11::Start();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) EndWithoutDisplay(NoDisplayReason());
    const std::string name = title;
    SDL_Window* window = MakeWindow(name, x, y, width, height);
    if (!window) {
        Stop();
        return false;
    }
    x11::Attach(window);
    x11::NameAfterTitle(name);
    sdl::PlaceWindow(x, y, width, height);
    const std::string reason = sdl::StartScreen();
    if (!reason.empty()) EndWithoutDisplay(reason);
    sdl::MakePixels();
    return true;
}

// SDL takes one size, and on X11 the X11 files set them all; the largest
// shows best where the desktop scales it.
void SetIcon(const std::vector<IconImage>& icon) {
    if (!sdl::Window() || icon.empty()) return;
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
    SDL_SetWindowIcon(sdl::Window(), surface);
    SDL_FreeSurface(surface);
}

void Show() {
    if (!sdl::Window()) return;
    x11::QueueMapReport();
    SDL_ShowWindow(sdl::Window());
    sdl::MakePixels();
}

void Close() {
    if (sdl::Window()) Stop();
}

PixelView Pixels() { return sdl::Pixels(); }

void Present(const Box& box) { sdl::Present(box); }

void ShowUncovered(const Box& area) { sdl::ShowUncovered(area); }

// The desktop's screen readers are not told: SDL gives no way to.
void ShowTexts(const std::vector<std::string>&) {}

// On X11 the wait is the connection's socket itself. SDL_WaitEventTimeout takes
// the events twice a call and looks at the connection four times more before
// it waits; here SDL takes them only when there can be some: when the socket
// has something, when a request was sent or Xlib or SDL holds an event, and at
// least every kUpkeepMs. A tick at rest is one wait.
bool WaitEvent(Event& event, std::uint64_t deadlineMs) {
    bool woken = false;  // whether the socket had something
    for (;;) {
        const std::uint64_t now = NowMs();
        int timeout = 0;
        if (deadlineMs == UINT64_MAX) {
            timeout = -1;
        } else if (deadlineMs > now) {
            timeout = static_cast<int>(std::min<std::uint64_t>(deadlineMs - now, 1000));
        }
        SDL_Event e;
        int got = 0;
        if (!x11::Attached()) {
            got = timeout == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
        } else {
            if (woken || x11::EventsMayWait() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
                now - s.takenMs >= kUpkeepMs) {
                s.takenMs = now;
                x11::NoteEventsTaken();
                got = SDL_PollEvent(&e);
            }
            woken = !got && x11::WaitForInput(timeout);
            if (woken) continue;
        }
        if (!got) {
            if (timeout == 0 || NowMs() >= deadlineMs) return false;
            continue;
        }
        if (sdl::Translate(e, event)) return true;
    }
}

std::uint64_t NowMs() { return SDL_GetTicks64(); }

bool KeyDown(int virtualKey) {
    const keys::Key* key = keys::Find(virtualKey);
    if (!key) return false;
    if (x11::Attached()) return x11::KeyDown(*key);
    return sdl::KeyDown(*key);
}

}  // namespace layer::backend
