// Windows and messages: window classes, the one main window, the message queue.
//
// Implements RegisterClassExA, CreateWindowExA, ShowWindow, UpdateWindow,
// DefWindowProcA, LoadIconA, LoadCursorA, GetMessageA, TranslateMessage,
// DispatchMessageA, PostQuitMessage, GetDC and ReleaseDC, and SetTimer and
// KillTimer over the timer table (timer.cpp).
//
// Sent messages go straight to the window procedure; posted ones wait in the
// queue. GetMessageA hands out, in this order: posted messages, WM_QUIT, WM_PAINT
// for an invalid client area, then WM_TIMER. Showing or resizing the window
// invalidates its whole client area, and the default handling paints the class
// background there. A part of the window that another one uncovers shows again
// what it showed before, as on a composited desktop: nothing is invalidated.
// The default handling closes the window on WM_CLOSE, on the close box and on
// Alt+F4. Before each wait, the window's texts (runs.h) go to the backend when
// they are not the ones it was last given; new pixels hold no text.
//
// Limits: one top-level window at a time, which the backend shows, with the
// stock application icon (stock_icon.h) whatever its class names; no child
// windows, menus or message filters; TranslateMessage makes no character
// messages; the class background is a brush or COLOR_WINDOW + 1 (white).
#include "window.h"

#include "backend.h"
#include "cp932.h"
#include "faults.h"
#include "handles.h"
#include "objects.h"
#include "raster.h"
#include "runs.h"
#include "screen.h"
#include "stock_icon.h"
#include "timer.h"
#include "win32_layer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace layer {
namespace {

constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kKeyUpBits = (LPARAM{1} << 30) | (LPARAM{1} << 31);

struct WindowClass {
    std::string name;
    WNDCLASSEXA fields;
};

struct Window {
    WNDPROC proc;
    UINT classStyle;
    HBRUSH background;
    Box invalid;      // the part of the client area that needs WM_PAINT
    bool erase;       // whether that paint erases the background first
    Box painting;     // the area WM_ERASEBKGND fills during a paint
    WPARAM buttons;   // mouse buttons held, as MK_ flags
};

struct State {
    std::vector<WindowClass> classes;
    HandleTable<Window> windows{0x57};
    HWND main = nullptr;  // the window the backend shows
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::uint64_t textsShown = 0;  // the version of the window's texts the backend has
};

State s;

// The backend makes new pixels for window; nothing is drawn on them.
void NewPixels(HWND window) {
    TakePixels(window);
    runs::Clear(runs::OnWindow());
}

void ShowTexts() {
    if (s.textsShown == runs::OnWindow().version) return;
    s.textsShown = runs::OnWindow().version;
    backend::ShowTexts(runs::WindowTexts());
}

bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

const WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    for (const WindowClass& c : s.classes) {
        if (SameName(c.name, name)) return &c;
    }
    return nullptr;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = s.windows.Find(window);
    return w ? w->proc(window, message, wParam, lParam) : 0;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    s.posted.push_back(MSG{window, message, wParam, lParam,
                           static_cast<DWORD>(backend::NowMs()), POINT{0, 0}});
}

void InvalidateAll(HWND window) {
    Window* w = s.windows.Find(window);
    if (!w) return;
    const PixelView pixels = WindowPixels(window);
    w->invalid = {0, 0, pixels.width, pixels.height};
    w->erase = true;
}

void Destroy(HWND window) {
    if (!s.windows.Find(window)) return;
    Send(window, WM_DESTROY, 0, 0);
    Send(window, WM_NCDESTROY, 0, 0);
    RemoveTimers(window);
    RemoveWindowDcs(window);
    std::erase_if(s.posted, [&](const MSG& msg) { return msg.hwnd == window; });
    s.windows.Remove(window);
    if (s.main == window) {
        s.main = nullptr;
        DropPixels(window);
        runs::Clear(runs::OnWindow());
        backend::Close();
    }
}

LPARAM Point(int x, int y) {
    return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF));
}

void Deliver(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    const HWND window = s.main;
    Window* w = s.windows.Find(window);
    if (!w) return;
    constexpr WPARAM kLeft = 0x0001, kRight = 0x0002;
    const WPARAM button = event.button == 1 ? kLeft : event.button == 3 ? kRight : 0;
    switch (event.kind) {
        case Kind::Close:
            Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Kind::Uncovered:
            ShowUncovered(window, event.area);
            break;
        case Kind::Resized: {
            NewPixels(window);
            InvalidateAll(window);
            const PixelView pixels = WindowPixels(window);
            Send(window, WM_SIZE, 0, Point(pixels.width, pixels.height));
            break;
        }
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const bool down = event.kind == Kind::KeyDown;
            const bool system = event.alt;
            const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                        : (down ? WM_KEYDOWN : WM_KEYUP);
            const LPARAM lParam = 1 | (event.alt ? kAltDown : 0) | (down ? 0 : kKeyUpBits);
            Post(window, message, static_cast<WPARAM>(event.virtualKey), lParam);
            break;
        }
        case Kind::MouseMove:
            Post(window, WM_MOUSEMOVE, w->buttons, Point(event.x, event.y));
            break;
        case Kind::ButtonDown: {
            if (!button) break;
            w->buttons |= button;
            const bool dbl = (w->classStyle & CS_DBLCLKS) && event.clicks % 2 == 0;
            const UINT message = button == kLeft ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                                                 : (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
            Post(window, message, w->buttons, Point(event.x, event.y));
            break;
        }
        case Kind::ButtonUp:
            if (!button) break;
            w->buttons &= ~button;
            Post(window, button == kLeft ? WM_LBUTTONUP : WM_RBUTTONUP, w->buttons,
                 Point(event.x, event.y));
            break;
    }
}

void Paint(HWND window) {
    Window* w = s.windows.Find(window);
    if (!w) return;
    w->painting = w->invalid;
    const bool erase = w->erase;
    w->invalid = {};
    w->erase = false;
    if (erase) {
        const HDC dc = AddWindowDc(window);
        Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RemoveWindowDc(window, dc);
    }
    if (Window* after = s.windows.Find(window)) after->painting = {};
}

bool PaintDue() {
    const Window* w = s.windows.Find(s.main);
    return w && !w->invalid.Empty();
}

bool NeedsPaint(MSG& msg, std::uint64_t now) {
    if (!PaintDue()) return false;
    msg = MSG{s.main, WM_PAINT, 0, 0, static_cast<DWORD>(now), POINT{0, 0}};
    return true;
}

}  // namespace

bool WindowExists(HWND window) { return s.windows.Find(window) != nullptr; }

}  // namespace layer

using namespace layer;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (Injected(Fault::RegisterClassExA)) return 0;
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || !*windowClass->lpszClassName ||
        FindClass(windowClass->lpszClassName)) {
        return 0;
    }
    WindowClass added{windowClass->lpszClassName, *windowClass};
    added.fields.lpszClassName = nullptr;
    added.fields.lpszMenuName = nullptr;
    s.classes.push_back(std::move(added));
    return static_cast<ATOM>(0xC000 + s.classes.size() - 1);
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int x, int y,
                            int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
    if (Injected(Fault::CreateWindowExA)) return nullptr;
    const WindowClass* c = FindClass(className);
    if (!c || parent || s.main) return nullptr;
    if (!backend::Open(Utf8FromCp932(windowName ? windowName : "").c_str(), x, y, width, height)) return nullptr;
    const HWND window = static_cast<HWND>(s.windows.Add(
        Window{c->fields.lpfnWndProc, c->fields.style, c->fields.hbrBackground, {}, false, {}, 0}));
    s.main = window;
    NewPixels(window);
    // The only icon a class can name is the stock application icon, which a
    // window whose class names none shows too.
    backend::SetIcon(ApplicationIcon());
    if (Send(window, WM_CREATE, 0, 0) == -1) {
        Destroy(window);
        return nullptr;
    }
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
    if (!WindowExists(window) || window != s.main || showCommand == SW_HIDE) return FALSE;
    backend::Show();
    NewPixels(window);
    InvalidateAll(window);
    return FALSE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    Window* w = s.windows.Find(window);
    if (!w) return FALSE;
    if (!w->invalid.Empty()) Send(window, WM_PAINT, 0, 0);
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND: {
            const Window* w = s.windows.Find(window);
            if (!w) return 0;
            // The class background: its brush, or white for COLOR_WINDOW + 1.
            const HBRUSH brush = FindBrush(w->background) ? w->background
                                                          : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            FillWithBrush(reinterpret_cast<HDC>(wParam), w->painting, brush);
            return 1;
        }
        case WM_CLOSE:
            Destroy(window);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kAltDown)) Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) Send(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDI_APPLICATION) return nullptr;
    return TaggedHandle<HICON>(0x49, 32512);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDC_ARROW) return nullptr;
    return TaggedHandle<HCURSOR>(0x43, 32512);
}

BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg || window || filterMin || filterMax) return -1;
    bool waited = false;  // whether the last pass's wait ended with no event
    for (;;) {
        if (!s.posted.empty()) {
            *msg = s.posted.front();
            s.posted.pop_front();
            return TRUE;
        }
        // One look at the clock a pass: what the pass decides and hands out
        // is of one instant.
        const std::uint64_t now = backend::NowMs();
        if (s.quit) {
            s.quit = false;
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, static_cast<DWORD>(now),
                       POINT{0, 0}};
            return FALSE;
        }
        // Events go first only when something else could be handed out now;
        // otherwise the wait below takes them as they come. A wait that ended
        // with no event has just taken them all.
        backend::Event event{};
        // A timer already due is the deadline of that look, so that the backend
        // sees it fall due; with only a paint due it is 0.
        const std::uint64_t nextDue = NextTimerDue();
        const bool timerDue = nextDue <= now;
        if ((timerDue || PaintDue()) && !waited && backend::WaitEvent(event, timerDue ? nextDue : 0)) {
            Deliver(event);
            continue;
        }
        waited = false;
        if (NeedsPaint(*msg, now)) return TRUE;
        DueTimer due{};
        if (TakeDueTimer(due, now)) {
            *msg = MSG{due.window, WM_TIMER, due.id, reinterpret_cast<LPARAM>(due.proc),
                       static_cast<DWORD>(now), POINT{0, 0}};
            return TRUE;
        }
        ShowTexts();
        if (backend::WaitEvent(event, NextTimerDue())) {
            Deliver(event);
        } else {
            waited = true;
        }
    }
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                                 static_cast<DWORD>(backend::NowMs()));
        return 0;
    }
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    s.quit = true;
    s.quitCode = exitCode;
}

HDC WINAPI GetDC(HWND window) {
    if (Injected(Fault::GetDC) || !WindowExists(window)) return nullptr;
    return AddWindowDc(window);
}

int WINAPI ReleaseDC(HWND window, HDC dc) { return RemoveWindowDc(window, dc) ? 1 : 0; }

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc) {
    if (Injected(Fault::SetTimer) || !WindowExists(window)) return 0;
    return StartTimer(window, id, elapseMs, timerProc);
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) { return StopTimer(window, id) ? TRUE : FALSE; }
