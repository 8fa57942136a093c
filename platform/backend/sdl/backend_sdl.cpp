// The SDL2 backend: the real window, its events, the clock and the keyboard;
// what SDL does not give on X11 is in the X11 files behind x11.h.
//
// Implements backend.h. The surface is presented with framebuffer acceleration
// off (on X11, pixels through shared memory instead of software OpenGL). A
// video driver with no surface of its own for a window then (Wayland) takes a
// renderer instead: the client area's device pixels go to the screen as a
// streaming texture of the window's device size, each flush a whole frame.
// Where Wayland was taken by default, a window with neither is made on X11
// instead; else it ends the process at once through exits.h, before it is
// shown. A surface that is not XRGB8888, or a deep-colour window (10 bits a
// channel, presented through x11_deep.cpp's X image), is converted at each
// flush from a staging buffer. A flush sends only the part it is given; a
// covered part the X server kept no copy of is sent again from the surface
// when it is uncovered, rectangle by rectangle as X reports them.
//
// At a whole scale k (scale.h) the client area keeps the game's pixels and the
// flush writes each as a k by k block of device pixels, nearest. Every size and
// position the layer sees is the game's: the device size divided by k, rounded
// down, the last column or row shown again over what is left. The window asks
// for high density: on a Wayland output of scale o, o is the desktop's scale
// and SDL's sizes and positions are the device's divided by o. The window opens
// wholly on one monitor at the scale that fits it, placed by the scale's choice
// (SDL 2.26 knows outputs, not RandR's monitors, and could straddle two).
//
// Limits: the client area is never larger than the desktop, the outer size at
// most the desktop's plus the frame; the window manager's borders, known once
// the window is mapped, shrink the client area once. Unless SDL_VIDEODRIVER
// names a video driver, only Wayland (where WAYLAND_DISPLAY says the desktop is
// one; wayland.h) and then X11 are tried, never SDL's drivers that show
// nothing; no display, an X display that cannot show the pictures faithfully
// (8-bit colour or a palette), or a lost connection end the process through
// exits.h. Key state comes from the X server (x11_keyboard.cpp) whatever
// window has the focus, on other video drivers from SDL's key state and
// keymap, which follow the focus (sdl_keyboard.cpp). The title, in code page
// 932, goes to SDL in UTF-8 and on X11 is the icon name and class too
// (x11_window.cpp), which task bars show and the menu entry names
// (StartupWMClass).
#include "backend.h"
#include "cp932.h"
#include "exits.h"
#include "key_table.h"
#include "notice.h"
#include "scale.h"
#include "sdl_keyboard.h"
#include "wayland.h"
#include "x11.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace layer::backend {
namespace {

constexpr int kBorderAttempts = 50;
// On X11, how long SDL goes without taking the events at the most, for its own
// upkeep between them: the screen saver kept off, the focus settled, a signal
// turned into a quit.
constexpr std::uint64_t kUpkeepMs = 100;

struct State {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    // Where the video driver gives the window no surface of its own: the client
    // area's device pixels go to the screen as a texture the window's size.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> staging;  // used when the surface is not XRGB8888, and for the texture
    int scale = 1;                       // each pixel of the client area is scale x scale device pixels
    int pointScale = 1;                  // device pixels to a unit of SDL's window sizes and positions
    std::vector<std::uint32_t> pixels;   // the client area, when scale > 1
    int width = 0;                       // the client area, in the game's pixels
    int height = 0;
    int deviceWidth = 0;                 // the client area, in device pixels
    int deviceHeight = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    int maxWidth = INT_MAX;  // the largest client area: the desktop's size, in device pixels
    int maxHeight = INT_MAX;
    int borderAttempts = 0;
    bool deep = false;   // whether the window is presented through x11_deep.cpp's image
    std::uint64_t takenMs = 0;  // on X11, when SDL last took the events
};

State s;

// SDL's key code of a key of the table: SDLK_a to SDLK_z, SDLK_0 to SDLK_9,
// SDLK_SPACE and SDLK_F4.
SDL_Keycode SdlKeyOf(const keys::Key& key) {
    if (key.virtualKey >= 'A' && key.virtualKey <= 'Z') return SDLK_a + (key.virtualKey - 'A');
    if (key.virtualKey >= '0' && key.virtualKey <= '9') return SDLK_0 + (key.virtualKey - '0');
    return key.virtualKey == VK_SPACE ? SDLK_SPACE : SDLK_F4;
}

// The key of an SDL key code, or null for one the layer does not know.
const keys::Key* KeyOf(SDL_Keycode code) {
    for (const keys::Key& key : keys::kKeys) {
        if (SdlKeyOf(key) == code) return &key;
    }
    return nullptr;
}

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

// Device pixels to a unit of SDL's window sizes: 1 on X11, a Wayland output's
// scale for a high-density window.
int PointScale() {
    int width = 0, height = 0, deviceWidth = 0, deviceHeight = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    SDL_GetWindowSizeInPixels(s.window, &deviceWidth, &deviceHeight);
    return width > 0 && deviceWidth > width ? deviceWidth / width : 1;
}

// A length of device pixels in SDL's units, rounded up so that it holds them.
int FromDevicePixels(int length) { return (length + s.pointScale - 1) / s.pointScale; }

// The renderer the client area goes through where the window has no surface:
// whole frames, as a texture of the window's device pixels, never scaled.
bool StartRenderer() {
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    return s.renderer != nullptr;
}

// Once, as the window opens, from what the desktop says: the scale, and the
// window's size and place at it, on one monitor. On X11 the X11 files read
// it; elsewhere the video driver's own scale (a Wayland output's, for a
// high-density window) is the desktop's window scaling factor, and the work
// area is the one SDL knows, in device pixels.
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

// A size that reaches the window beyond the largest is brought back to it
// before a surface is made for it.
void ClampSize() {
    int width = 0, height = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    if (width <= s.maxWidth && height <= s.maxHeight) return;
    SDL_SetWindowSize(s.window, std::min(width, s.maxWidth), std::min(height, s.maxHeight));
}

std::size_t Area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

// The texture and its staging pixels for the renderer's output size.
void TakeTexture() {
    if (s.texture) SDL_DestroyTexture(s.texture);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    s.texture = width > 0 && height > 0 ? SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888,
                                                            SDL_TEXTUREACCESS_STREAMING, width, height)
                                        : nullptr;
    s.deviceWidth = s.texture ? width : 0;
    s.deviceHeight = s.texture ? height : 0;
    s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
}

void TakeSurface() {
    ClampSize();
    if (s.renderer) {
        TakeTexture();
    } else if (s.deep) {
        s.surface = nullptr;
        SDL_GetWindowSize(s.window, &s.deviceWidth, &s.deviceHeight);
        s.deviceWidth = std::min(s.deviceWidth, s.maxWidth);
        s.deviceHeight = std::min(s.deviceHeight, s.maxHeight);
        if (!x11::TakeDeepImage(s.deviceWidth, s.deviceHeight)) s.deviceWidth = s.deviceHeight = 0;
        s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
    } else {
        s.surface = SDL_GetWindowSurface(s.window);
        s.deviceWidth = s.surface ? s.surface->w : 0;
        s.deviceHeight = s.surface ? s.surface->h : 0;
        const bool direct = s.surface && s.surface->format->format == SDL_PIXELFORMAT_RGB888;
        if (direct) {
            s.staging.clear();
        } else {
            s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
        }
    }
    s.width = s.deviceWidth / s.scale;
    s.height = s.deviceHeight / s.scale;
    if (s.scale > 1) s.pixels.assign(Area(s.width, s.height), 0);
}

// The client area in device pixels, XRGB8888: the surface's own, or the
// staging buffer that is converted from.
PixelView DevicePixels() {
    if (!s.staging.empty()) return {s.staging.data(), s.deviceWidth, s.deviceHeight, s.deviceWidth};
    if (!s.surface) return {};
    return {static_cast<std::uint32_t*>(s.surface->pixels), s.deviceWidth, s.deviceHeight, s.surface->pitch / 4};
}

// The device pixels that show that part of the client area: its blocks, and
// past the last column or row what is left over of the window.
Box ToDevice(const Box& box) {
    const int k = s.scale;
    return {box.left * k, box.top * k, box.right == s.width ? s.deviceWidth : box.right * k,
            box.bottom == s.height ? s.deviceHeight : box.bottom * k};
}

// The part of the client area that shows an area of device pixels: the blocks
// it touches, the leftover past the last whole block counting as the last one.
Box FromDevice(const Box& area) {
    const Box device = Intersect(area, {0, 0, s.deviceWidth, s.deviceHeight});
    if (device.Empty()) return {};
    const int k = s.scale;
    return {std::min(device.left / k, s.width - 1), std::min(device.top / k, s.height - 1),
            std::min((device.right + k - 1) / k, s.width), std::min((device.bottom + k - 1) / k, s.height)};
}

// A mouse position in device pixels as one in the client area's, rounded down.
int FromDevice(int position) { return position >= 0 ? position / s.scale : (position + 1) / s.scale - 1; }

// Writes that part of the client area into the device pixels of ToDevice(box),
// each pixel as a block; one row of blocks is made once and copied down.
void Enlarge(const Box& box, const Box& device) {
    const PixelView to = DevicePixels();
    const int k = s.scale;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* from = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width;
        std::uint32_t* const first = to.Row(y * k);
        std::uint32_t* out = first + device.left;
        for (int x = box.left; x < box.right; ++x) out = std::fill_n(out, k, from[x]);
        std::fill(out, first + device.right, from[box.right - 1]);
        const int rowsEnd = y + 1 == s.height ? device.bottom : (y + 1) * k;
        for (int row = y * k + 1; row < rowsEnd; ++row) {
            std::copy(first + device.left, first + device.right, to.Row(row) + device.left);
        }
    }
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

// Whether the window has pixels that reach the screen.
bool Showing() { return s.surface || s.deep || s.texture; }

// Puts that part of the surface on the screen. A renderer presents whole
// frames: all of the texture goes, as it is.
void PutOnScreen(const Box& box) {
    if (s.deep) {
        x11::SendDeep(box);
        return;
    }
    if (s.renderer) {
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        SDL_RenderPresent(s.renderer);
        return;
    }
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

// Undoes Open, also when it stopped half-way.
void Stop() {
    x11::StopDeep();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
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
            if (wayland::ConnectionLost(s.window)) {
                exits::EndDisplayLost("the Wayland compositor at " + wayland::DisplayName());
            }
            event = Event{Event::Kind::Close};
            return true;
        case SDL_SYSWMEVENT:
            if (x11::Destroyed(e.syswm.msg)) {
                event = Event{Event::Kind::Close};
                return true;
            }
            x11::NoteKeyboardEvent(e.syswm.msg);
            event = Event{Event::Kind::Uncovered};
            if (!x11::Uncovered(e.syswm.msg, event.area)) return false;
            event.area = FromDevice(event.area);
            return true;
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
        case SDL_KEYMAPCHANGED:
            sdl::NoteKeymapChange();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const keys::Key* key = KeyOf(e.key.keysym.sym);
            if (!key) return false;
            event = Event{e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp};
            event.virtualKey = key->virtualKey;
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return true;
        }
        case SDL_MOUSEMOTION:
            event = Event{Event::Kind::MouseMove};
            event.x = FromDevice(e.motion.x * s.pointScale);
            event.y = FromDevice(e.motion.y * s.pointScale);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event = Event{e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::ButtonDown : Event::Kind::ButtonUp};
            event.x = FromDevice(e.button.x * s.pointScale);
            event.y = FromDevice(e.button.y * s.pointScale);
            event.button = e.button.button;
            event.clicks = e.button.clicks;
            return true;
        default:
            return false;
    }
}

bool OnWayland() { return std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// The window, hidden, and on Wayland, where it has no surface of its own, its
// renderer; null when SDL makes no window. Where Wayland was taken by default
// and gives neither, the desktop's X server is tried instead, as when no
// compositor answers; where it was asked for, the process ends at once.
SDL_Window* MakeWindow(const std::string& name, int x, int y, int width, int height) {
    constexpr Uint32 kFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    s.window = SDL_CreateWindow(name.c_str(), x, y, width, height, kFlags);
    if (!OnWayland() || (s.window && (SDL_GetWindowSurface(s.window) || StartRenderer()))) return s.window;
    const std::string why = std::string("SDL's wayland video driver gives the window neither a surface nor a "
                                        "renderer (") + SDL_GetError() + ")";
    if (!std::getenv("SDL_VIDEODRIVER")) {
        if (s.window) SDL_DestroyWindow(s.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            s.window = SDL_CreateWindow(name.c_str(), x, y, width, height, kFlags);
            return s.window;
        }
        s.window = nullptr;
        const std::string reason = why + ", and " + NoXDisplayReason();
        Stop();
        exits::EndWithoutDisplay(reason);
    }
    if (!s.window) return nullptr;
    Stop();
    exits::EndWithoutDisplay(why);
}

}  // namespace

bool Open(const char* title, int x, int y, int width, int height) {
    if (s.window || width <= 0 || height <= 0) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Taken when SDL_VIDEODRIVER is not set: on a Wayland desktop its own
    // compositor first, then its X server; elsewhere X11 alone.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland::Session() ? "wayland,x11" : "x11");
    x11::Start();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = NoDisplayReason();
        Stop();
        exits::EndWithoutDisplay(reason);
    }
    const std::string name = Utf8FromCp932(title);
    if (!MakeWindow(name, x, y, width, height)) {
        Stop();
        return false;
    }
    s.outerWidth = width;
    s.outerHeight = height;
    s.borderAttempts = 0;
    s.pointScale = PointScale();
    x11::Attach(s.window);
    x11::NameAfterTitle(name);
    ChooseScale(x, y, width, height);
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
    if (!s.deep && !s.renderer && !SDL_GetWindowSurface(s.window) && !StartRenderer()) {
        const std::string reason = std::string("SDL's ") + SDL_GetCurrentVideoDriver() +
                                   " video driver gives the window neither a surface nor a renderer (" +
                                   SDL_GetError() + ")";
        Stop();
        exits::EndWithoutDisplay(reason);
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
    if (s.scale > 1) return {s.pixels.data(), s.width, s.height, s.width};
    return DevicePixels();
}

void Flush(const Box& box) {
    if (!Showing() || box.Empty()) return;
    const Box device = ToDevice(box);
    if (s.scale > 1) Enlarge(box, device);
    if (s.deep) {
        x11::ConvertDeep(DevicePixels(), device);
    } else if (s.texture) {
        const SDL_Rect rect{device.left, device.top, device.right - device.left, device.bottom - device.top};
        SDL_UpdateTexture(s.texture, &rect,
                          s.staging.data() + static_cast<std::ptrdiff_t>(device.top) * s.deviceWidth + device.left,
                          s.deviceWidth * 4);
    } else if (!s.staging.empty()) {
        auto* to = static_cast<std::uint8_t*>(s.surface->pixels) +
                   static_cast<std::ptrdiff_t>(device.top) * s.surface->pitch +
                   device.left * s.surface->format->BytesPerPixel;
        SDL_ConvertPixels(device.right - device.left, device.bottom - device.top, SDL_PIXELFORMAT_RGB888,
                          s.staging.data() + static_cast<std::ptrdiff_t>(device.top) * s.deviceWidth + device.left,
                          s.deviceWidth * 4, s.surface->format->format, to, s.surface->pitch);
    }
    PutOnScreen(device);
}

void ShowUncovered(const Box& area) {
    if (!Showing()) return;
    const Box box = Intersect(area, {0, 0, s.width, s.height});
    if (!box.Empty()) PutOnScreen(ToDevice(box));
}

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
        if (Translate(e, event)) return true;
    }
}

std::uint64_t NowMs() { return SDL_GetTicks64(); }

bool KeyDown(int virtualKey) {
    const keys::Key* key = keys::Find(virtualKey);
    if (!key) return false;
    if (x11::Attached()) return x11::KeyDown(*key);
    return sdl::KeyDown(*key, SdlKeyOf(*key));
}

}  // namespace layer::backend
