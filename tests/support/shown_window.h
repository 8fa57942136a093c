// A shown window of a class of its own and its device context, closed through
// the message loop at the end, for tests that draw onto the window.
#pragma once

#include "headless.h"
#include "win32.h"

namespace kestravon_test {

class ShownWindow {
public:
    ShownWindow(const char* className, int width, int height) {
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = Quiet;
        c.lpszClassName = className;
        RegisterClassExA(&c);
        window = CreateWindowExA(0, className, "T", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
        dc = GetDC(window);
    }
    ~ShownWindow() {
        ReleaseDC(window, dc);
        layer::testing::RequestClose();
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    HWND window;
    HDC dc;

private:
    static LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

}  // namespace kestravon_test
