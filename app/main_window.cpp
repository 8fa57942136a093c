// The application shell: start-up, the main window, the message loop, teardown.
#include "main_window.h"

#include "gfx/primitives.h"
#include "scenes/frame.h"
#include "surfaces.h"

HDC g_windowDc;
HDC g_backDc;
HBITMAP g_backBitmap;

IFADE g_fade;

static constexpr char kClassName[] = "The Window";
static constexpr char kWindowTitle[] = "KESTRAVON";

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            SetTimer(window, kFrameTimerId, kFrameIntervalMs, nullptr);
            return 0;
        case WM_TIMER:
            RunFrame();
            return 0;
        case WM_DESTROY:
            KillTimer(window, kFrameTimerId);
            PostQuitMessage(0);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kClassName;
    windowClass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    if (!RegisterClassExA(&windowClass)) return 0;

    HWND window = CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0,
                                  kScreenWidth, kScreenHeight, nullptr, nullptr, instance,
                                  nullptr);
    if (!window) return 0;
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    g_windowDc = GetDC(window);
    g_backDc = CreateCompatibleDC(nullptr);
    g_backBitmap = CreateCompatibleBitmap(g_windowDc, kScreenWidth, kScreenHeight);
    SelectObject(g_backDc, g_backBitmap);
    SelectObject(g_backDc, GetStockObject(BLACK_PEN));
    SelectObject(g_backDc, GetStockObject(WHITE_BRUSH));

    LoadSurfaces();

    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    ReleaseDC(window, g_windowDc);
    DeleteDC(g_backDc);
    DeleteObject(g_backBitmap);
    if (g_font) DeleteObject(g_font);
    ReleaseSurfaces();
    return static_cast<int>(msg.wParam);
}
