// The Win32 names the layer and its tests need beyond the game's allow-list in
// include/win32.h: messages the layer makes and handles itself, the process
// start-up calls, and the constants of the layer's own defaults. Game code never
// includes this.
#pragma once

#include "win32.h"

#include <cstdint>

using BYTE = std::uint8_t;
using LPBYTE = BYTE*;
using HMODULE = HINSTANCE;

#define TRUE 1
#define FALSE 0

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

// Show commands and start-up flags.
#define SW_HIDE 0
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define STARTF_USESHOWWINDOW 0x00000001

// Messages the layer makes and handles by default.
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDBLCLK 0x0206
#define SC_CLOSE 0xF060

#define VK_F4 0x73

// Stock objects and device context defaults.
#define NULL_BRUSH 5
#define SYSTEM_FONT 13
#define OPAQUE 2

// Font requests.
#define FW_NORMAL 400
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

// Process.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
void WINAPI GetStartupInfoA(STARTUPINFOA* info);
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);
