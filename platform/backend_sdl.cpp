// The SDL2 backend: the real window, its events, the clock and the keyboard.
//
// The window surface is presented with framebuffer acceleration off, which on
// X11 puts pixels through shared memory instead of software OpenGL. When the
// surface is not XRGB8888 the client area lives in a staging buffer and is
// converted at each flush. A deep-colour window (10 bits a channel), whose
// pixel format SDL's window surface does not take, is converted the same way
// into an X image of the backend's own, in shared memory where the X server
// can attach it, else sent with XPutImage. The outer size asked for includes
// the window manager's borders, which are known only once the window is mapped;
// the client area is then shrunk by them once.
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
// lost, the process ends with one line on standard error and the layer's exit
// code.
//
// Key state comes from the X server's keymap, whatever window has the focus; on
// other video drivers from SDL's keyboard state. Letter keys are found by the
// letter they produce in the current layout.
//
// On X11 another client can destroy the window outright. That ends the run as a
// close does, and the requests that fail because it is gone fail quietly
// instead of ending the process through Xlib's default error handler; SDL's
// waits for the window's map and unmap reports are answered ahead, since a
// destroyed window sends none.
#include "backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <iconv.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace layer::backend {
namespace {

constexpr int kBorderAttempts = 50;
// The minor opcode of MIT-SHM's Attach request.
constexpr int kShmAttachRequest = 1;

// An X image in the layout of a deep-colour window, which the staging buffer
// is converted into at each flush.
struct DeepImage {
    XImage* image = nullptr;
    std::vector<std::uint32_t> pixels;  // the image's data, when not shared
    XShmSegmentInfo segment{};          // the image's data, when shared
    bool shared = false;
    bool sharing = false;   // whether to try shared memory for the next image
    bool attachFailed = false;
    int shmOpcode = 0;      // the MIT-SHM extension's major opcode
    GC gc = nullptr;
    // Where the visual's 10-bit channels of red, green and blue start.
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
};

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
    bool deep = false;   // whether the window is presented through deepImage
    DeepImage deepImage;
    Display* display = nullptr;  // the X connection, when SDL runs on X11
    ::Window xWindow = 0;
    bool xWindowGone = false;  // whether another client has destroyed it
    XErrorHandler previousHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;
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

// The name of the X display the process was told to use, quoted, as the
// message that says what was tried shows it.
std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? "DISPLAY=\"" + std::string(name) + "\"" : "DISPLAY unset";
}

// Why SDL's video could not start: what was tried and what answered.
std::string NoDisplayReason() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        return "no display to show the window on: the video driver SDL_VIDEODRIVER=\"" +
               std::string(driver) + "\" did not start (" + SDL_GetError() + ")";
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "no display to show the window on: DISPLAY is not set";
    return "no display to show the window on: no X display answers at " + DisplayName();
}

// The layer's own exit codes, for a run that cannot go on because no display
// shows its window to a person; the platform always has a desktop, so WinMain
// has no result for this. At start-up none could be reached, or the one reached
// cannot show the pictures faithfully (EX_UNAVAILABLE); later the connection to
// it was lost (EX_IOERR).
constexpr int kExitNoDisplay = 69;
constexpr int kExitDisplayLost = 74;

// Ends the process with one line on standard error, "program: reason", after
// static destructors have run.
[[noreturn]] void EndWithoutDisplay(int exitCode, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason.c_str());
    std::exit(exitCode);
}

int OnXConnectionLost(Display*) {
    EndWithoutDisplay(kExitDisplayLost, "lost the connection to the X display at " + DisplayName());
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

// A 10-bit channel of a visual: its mask's lowest bit, or -1 for another width.
int DeepShift(unsigned long mask) {
    return std::popcount(mask) == 10 && std::popcount(mask + (mask & -mask)) <= 1
               ? std::countr_zero(mask)
               : -1;
}

// Whether the window's visual shows 10 bits a channel, which the backend then
// presents itself; says what the visual is when it shows no faithful picture.
bool TakeDeepVisual(std::string& visualText) {
    XWindowAttributes attributes{};
    if (!s.display || !XGetWindowAttributes(s.display, s.xWindow, &attributes) || !attributes.visual) {
        visualText = "a visual SDL does not know";
        return false;
    }
    const Visual* visual = attributes.visual;
    const int r = DeepShift(visual->red_mask);
    const int g = DeepShift(visual->green_mask);
    const int b = DeepShift(visual->blue_mask);
    // SDL gives a DirectColor window a colour map of straight ramps, so it
    // shows pixel values as TrueColor does.
    const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (!direct || r < 0 || g < 0 || b < 0) {
        visualText = std::to_string(attributes.depth) + "-bit colour" + (direct ? "" : " through a palette");
        return false;
    }
    DeepImage& d = s.deepImage;
    d.redShift = r;
    d.greenShift = g;
    d.blueShift = b;
    d.gc = XCreateGC(s.display, s.xWindow, 0, nullptr);
    s.deep = d.gc != nullptr;
    int event = 0, error = 0;
    const char* name = DisplayString(s.display);
    const bool local = name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
    d.sharing = local && XShmQueryExtension(s.display) &&
                XQueryExtension(s.display, "MIT-SHM", &d.shmOpcode, &event, &error);
    return s.deep;
}

void DropDeepImage() {
    DeepImage& d = s.deepImage;
    if (!d.image) return;
    if (d.shared) {
        XShmDetach(s.display, &d.segment);
        XSync(s.display, False);
        shmdt(d.segment.shmaddr);
        d.segment = XShmSegmentInfo{};
        d.shared = false;
    }
    d.image->data = nullptr;  // owned by the vector or the segment
    XDestroyImage(d.image);
    d.image = nullptr;
}

// A shared image of the window's size, or none when the X server cannot
// attach the segment (another machine, or another IPC namespace).
XImage* SharedImage(const XWindowAttributes& attributes) {
    DeepImage& d = s.deepImage;
    XImage* image = XShmCreateImage(s.display, attributes.visual, static_cast<unsigned>(attributes.depth),
                                    ZPixmap, nullptr, &d.segment, static_cast<unsigned>(s.width),
                                    static_cast<unsigned>(s.height));
    if (!image) return nullptr;
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(s.height);
    d.segment.shmid = image->bits_per_pixel == 32 ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    void* address = d.segment.shmid >= 0 ? shmat(d.segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address != reinterpret_cast<void*>(-1)) {
        d.segment.shmaddr = image->data = static_cast<char*>(address);
        d.segment.readOnly = False;
        d.attachFailed = false;
        XShmAttach(s.display, &d.segment);
        XSync(s.display, False);
    }
    if (d.segment.shmid >= 0) shmctl(d.segment.shmid, IPC_RMID, nullptr);
    if (address != reinterpret_cast<void*>(-1) && !d.attachFailed) return image;
    if (address != reinterpret_cast<void*>(-1)) shmdt(address);
    d.sharing = false;
    image->data = nullptr;
    XDestroyImage(image);
    d.segment = XShmSegmentInfo{};
    return nullptr;
}

void TakeDeepImage() {
    DropDeepImage();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(s.display, s.xWindow, &attributes)) return;
    DeepImage& d = s.deepImage;
    if (d.sharing) d.image = SharedImage(attributes);
    d.shared = d.image != nullptr;
    if (d.shared) {
        d.pixels.clear();
    } else {
        d.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
        d.image = XCreateImage(s.display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                               0, reinterpret_cast<char*>(d.pixels.data()), static_cast<unsigned>(s.width),
                               static_cast<unsigned>(s.height), 32, s.width * 4);
    }
    if (d.image && d.image->bits_per_pixel != 32) DropDeepImage();
    if (!d.image) return;
    d.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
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
        TakeDeepImage();
        if (!s.deepImage.image) s.width = s.height = 0;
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

// The low byte of value as a 10-bit channel: 255 becomes 1023.
constexpr std::uint32_t Wide(std::uint32_t value) {
    value &= 0xFF;
    return value << 2 | value >> 6;
}

// Converts that part of the staging buffer into the deep-colour image.
void ConvertDeep(const Box& box) {
    DeepImage& d = s.deepImage;
    if (!d.image) return;
    auto* data = reinterpret_cast<std::uint32_t*>(d.image->data);
    const int stride = d.image->bytes_per_line / 4;
    // Locals, which the stores into the image cannot change, so the loop runs
    // several pixels at a time.
    const int red = d.redShift, green = d.greenShift, blue = d.blueShift;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* from = s.staging.data() + static_cast<std::ptrdiff_t>(y) * s.width;
        std::uint32_t* to = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = box.left; x < box.right; ++x) {
            to[x] = Wide(from[x] >> 16) << red | Wide(from[x] >> 8) << green | Wide(from[x]) << blue;
        }
    }
}

// Puts that part of the deep-colour image on the screen.
void SendDeep(const Box& box) {
    DeepImage& d = s.deepImage;
    if (!d.image) return;
    const auto width = static_cast<unsigned>(box.right - box.left);
    const auto height = static_cast<unsigned>(box.bottom - box.top);
    if (d.shared) {
        XShmPutImage(s.display, s.xWindow, d.gc, d.image, box.left, box.top, box.left, box.top, width,
                     height, False);
        // The next conversion writes into the segment the server reads from.
        XSync(s.display, False);
    } else {
        XPutImage(s.display, s.xWindow, d.gc, d.image, box.left, box.top, box.left, box.top, width, height);
        XFlush(s.display);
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
    if (s.deep) {
        SendDeep(box);
        return;
    }
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

// Errors that a destroyed window causes fail quietly. Once a request about the
// window fails, SDL's later requests fail too where they use what the failed
// one should have given: a graphics context never made, or the parent window of
// a tree never read, which is then any value.
int OnXError(Display* display, XErrorEvent* error) {
    const bool aboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (aboutWindow && s.xWindow && error->resourceid == s.xWindow) s.xWindowGone = true;
    if (s.xWindowGone && (aboutWindow || error->error_code == BadGC)) return 0;
    if (s.deepImage.shmOpcode && error->request_code == s.deepImage.shmOpcode &&
        error->minor_code == kShmAttachRequest) {
        s.deepImage.attachFailed = true;
        return 0;
    }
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
    DropDeepImage();
    if (s.deepImage.gc) XFreeGC(s.display, s.deepImage.gc);
    if (s.window) {
        QueueWindowReport(UnmapNotify);
        SDL_DestroyWindow(s.window);
    }
    SDL_Quit();
    XSetErrorHandler(s.previousHandler);
    XSetIOErrorHandler(s.previousIoHandler);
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
                s.xWindowGone = true;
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
    // Taken when SDL_VIDEODRIVER is not set.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Installed before SDL starts: SDL's own handler passes errors on to it,
    // and puts it back before closing its connections, whose last errors may
    // still be about a destroyed window.
    s.previousHandler = XSetErrorHandler(OnXError);
    s.previousIoHandler = XSetIOErrorHandler(OnXConnectionLost);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = NoDisplayReason();
        Stop();
        EndWithoutDisplay(kExitNoDisplay, reason);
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
    FindMaximumSize();
    std::string visualText;
    if (SDL_GetWindowPixelFormat(s.window) == SDL_PIXELFORMAT_UNKNOWN && !TakeDeepVisual(visualText) &&
        s.display) {
        const std::string reason = "no display to show the window on: the X display at " + DisplayName() +
                                   " has " + visualText + ", which cannot show the pictures faithfully";
        Stop();
        EndWithoutDisplay(kExitNoDisplay, reason);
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
        ConvertDeep(box);
    } else if (!s.staging.empty()) {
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
    if ((!s.surface && !s.deep) || !s.shown) return;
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

}  // namespace layer::backend
