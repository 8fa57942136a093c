// The application shell: the main window, its frame timer and the back buffer.
#pragma once

#include "fade.h"
#include "win32.h"

constexpr int kScreenWidth = 1035;
constexpr int kScreenHeight = 615;
constexpr UINT_PTR kFrameTimerId = 100;
constexpr UINT kFrameIntervalMs = 10;

// The main window's client area, fetched once at start-up; the present copies
// every frame into it.
extern HDC g_windowDc;
// The back buffer every frame is drawn into: a memory device context with
// g_backBitmap (kScreenWidth by kScreenHeight) selected for the whole run.
extern HDC g_backDc;
extern HBITMAP g_backBitmap;

// The fade component, made before WinMain and ended after it; nothing in the
// game touches it.
extern IFADE g_fade;

// The main window's procedure: one frame per WM_TIMER; quits on WM_DESTROY.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
