// The Win32 subset the game is written against, for builds where Windows is not.
//
// This header is an allow-list: it declares only the types, constants and calls
// that the game uses, with the values the platform gives them. A call the game
// starts to use fails to build here until it is added to the layer on purpose
// (see CONVENTIONS.md). The layer's own sources implement every call below; what
// the layer needs beyond this list is in its private platform/win32_layer.h.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Handles are opaque: the layer never hands out a pointer to memory, so a stale
// or foreign handle is recognised and refused rather than followed.
#define KESTRAVON_HANDLE(name) struct name##__; using name = name##__*
KESTRAVON_HANDLE(HINSTANCE);
KESTRAVON_HANDLE(HWND);
KESTRAVON_HANDLE(HDC);
KESTRAVON_HANDLE(HBITMAP);
KESTRAVON_HANDLE(HPEN);
KESTRAVON_HANDLE(HBRUSH);
KESTRAVON_HANDLE(HFONT);
KESTRAVON_HANDLE(HICON);
KESTRAVON_HANDLE(HMENU);
#undef KESTRAVON_HANDLE
using HCURSOR = HICON;
using HANDLE = void*;
using HGDIOBJ = void*;

struct POINT {
    LONG x;
    LONG y;
};

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    UINT_PTR lbHatch;
};

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<WORD>(i))))
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

// Window styles.
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define COLOR_WINDOW 5

// Messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205

// Virtual keys beyond the letters, which are their upper-case character codes.
#define VK_SPACE 0x20

// Stock objects.
#define WHITE_BRUSH 0
#define WHITE_PEN 6
#define BLACK_PEN 7

// Pens, brushes and raster operations.
#define PS_SOLID 0
#define BS_SOLID 0
#define BS_NULL 1
#define SRCCOPY 0x00CC0020

// Text.
#define TRANSPARENT 1
#define FW_BOLD 700
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define PROOF_QUALITY 2
#define VARIABLE_PITCH 2
#define FF_ROMAN 0x10

// Image files.
#define IMAGE_BITMAP 0
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000

// Windows and messages.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI UpdateWindow(HWND window);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
void WINAPI PostQuitMessage(int exitCode);
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);

// Keyboard.
SHORT WINAPI GetAsyncKeyState(int virtualKey);

// Device contexts and objects.
HDC WINAPI CreateCompatibleDC(HDC dc);
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ WINAPI GetStockObject(int index);
BOOL WINAPI DeleteDC(HDC dc);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);

// Raster operations.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop);
BOOL WINAPI PlgBlt(HDC dst, const POINT* points, HDC src, int srcX, int srcY, int width,
                   int height, HBITMAP mask, int maskX, int maskY);

// Image files.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT flags);

// Fonts and text.
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName);
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);

// The game's entry, defined by the game and called by the layer's start-up.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
