// Windows, messages and timers: what is sent, what is posted, and when ticks come.
#include "backend.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Logged {
    UINT message;
    WPARAM wParam;
};

std::vector<Logged> g_log;
bool g_inCreate;
int g_ticks;
int g_slowTicks;  // ticks that each take this many milliseconds
// The virtual time at which the window was made, and at which each WM_TIMER came.
std::uint64_t g_createdMs;
std::vector<std::uint64_t> g_tickMs;
// When set, the device context the window procedure hands on with WM_ERASEBKGND.
HDC g_eraseInto;

bool IsLogged(UINT message) {
    switch (message) {
        case WM_CREATE: case WM_DESTROY: case WM_CLOSE: case WM_TIMER: case WM_PAINT:
        case WM_ERASEBKGND: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: case WM_SYSKEYDOWN: case WM_KEYDOWN: case WM_SYSCOMMAND:
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsLogged(message)) g_log.push_back({message, wParam});
    switch (message) {
        case WM_CREATE:
            g_inCreate = true;
            g_createdMs = layer::backend::NowMs();
            SetTimer(window, 100, 10, nullptr);
            return 0;
        case WM_TIMER:
            ++g_ticks;
            g_tickMs.push_back(layer::backend::NowMs() - g_createdMs);
            if (g_slowTicks) layer::testing::Elapse(g_slowTicks);
            return 0;
        case WM_DESTROY:
            KillTimer(window, 100);
            PostQuitMessage(7);
            return 0;
        case WM_ERASEBKGND:
            if (g_eraseInto) wParam = reinterpret_cast<WPARAM>(g_eraseInto);
            return DefWindowProcA(window, message, wParam, lParam);
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_inCreate = false;
        g_ticks = 0;
        g_slowTicks = 0;
        g_tickMs.clear();
        g_eraseInto = nullptr;
        name_ = std::string("Test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override { layer::testing::OnTick(nullptr); }

    HWND Make(UINT style = CS_DBLCLKS,
              HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))) {
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.style = style;
        c.lpfnWndProc = Proc;
        c.hbrBackground = background;
        c.lpszClassName = name_.c_str();
        EXPECT_TRUE(RegisterClassExA(&c));
        return CreateWindowExA(0, name_.c_str(), "T", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // Runs the loop until WM_QUIT; returns its wParam.
    int Loop() {
        MSG msg{};
        int guard = 0;
        while (GetMessageA(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (++guard > 100000) ADD_FAILURE() << "the loop does not end";
        }
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        return static_cast<int>(msg.wParam);
    }

    std::vector<UINT> Messages() const {
        std::vector<UINT> m;
        for (const Logged& l : g_log) m.push_back(l.message);
        return m;
    }

    std::string name_;
};

TEST_F(WindowTest, SecondRegistrationOfAClassFails) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = Proc;
    c.lpszClassName = "Twice";
    EXPECT_TRUE(RegisterClassExA(&c));
    EXPECT_FALSE(RegisterClassExA(&c));
    c.lpszClassName = "TWICE";
    EXPECT_FALSE(RegisterClassExA(&c)) << "class names ignore case";
    c.lpszClassName = "Other";
    c.cbSize = 0;
    EXPECT_FALSE(RegisterClassExA(&c));
}

TEST_F(WindowTest, CreateSendsWmCreateDuringTheCallAndTicksComeOnlyFromTheLoop) {
    HWND window = Make();
    ASSERT_TRUE(window);
    EXPECT_TRUE(g_inCreate);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_CREATE});
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_PAINT, WM_ERASEBKGND}))
        << "UpdateWindow sends the paint; the timer has not fired";
    EXPECT_EQ(g_ticks, 0);

    layer::testing::OnTick([](int tick) {
        if (tick == 4) layer::testing::RequestClose();
    });
    EXPECT_EQ(Loop(), 7);
    EXPECT_EQ(g_ticks, 3) << "the tick announced with the close request does not run";
    EXPECT_EQ(Messages().back(), static_cast<UINT>(WM_DESTROY));
}

TEST_F(WindowTest, DefaultPaintFillsTheClientAreaWithTheWindowColour) {
    HWND window = Make();
    layer::PixelView screen = layer::testing::Screen();
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) screen.Row(y)[x] = 0x123456;
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    screen = layer::testing::Screen();
    ASSERT_EQ(screen.width, 40) << "no borders without a window manager";
    ASSERT_EQ(screen.height, 30);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) ASSERT_EQ(screen.Row(y)[x], 0xFFFFFFu);
    layer::testing::OnTick([](int) { layer::testing::RequestClose(); });
    Loop();
}

// The default erase fills through the device context WM_ERASEBKGND carries,
// like any fill: handed a memory device context, it fills that one's bitmap.
TEST_F(WindowTest, DefaultEraseFillsTheDeviceContextItIsHanded) {
    LOGBRUSH red{BS_SOLID, 0x0000FF, 0};
    HBRUSH background = CreateBrushIndirect(&red);
    HWND window = Make(CS_DBLCLKS, background);
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 40, 30);
    SelectObject(memory, bitmap);
    layer::PixelView screen = layer::testing::Screen();
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) screen.Row(y)[x] = 0x123456;
    g_eraseInto = memory;
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    const layer::PixelView filled = layer::FindBitmap(bitmap)->View();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(filled.Row(y)[x], 0xFF0000u) << x << "," << y;
            ASSERT_EQ(layer::testing::Screen().Row(y)[x], 0x123456u) << "the window is left as it was";
        }
    }
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, windowDc);
    layer::testing::OnTick([](int) { layer::testing::RequestClose(); });
    Loop();
    DeleteObject(background);
}

// The window showed a frame of one colour when something happened to it: an
// uncovered part shows that frame again without a paint, as on a composited
// desktop; a resize has the whole client area painted with the class background.
TEST_F(WindowTest, UncoveringShowsTheFrameAgainAndResizingPaints) {
    constexpr std::uint32_t kFrame = 0x123456;
    struct Case {
        const char* what;
        std::function<void()> event;
        std::vector<UINT> messages;  // from the event to the first tick
        int width, height;
        std::uint32_t colour;  // of every pixel afterwards
        std::vector<layer::Box> reshown;
    };
    const Case cases[] = {
        {"uncovered", [] { layer::testing::Uncover({5, 6, 25, 16}); }, {WM_TIMER}, 40, 30, kFrame,
         {{5, 6, 25, 16}}},
        {"uncovered twice", [] {
             layer::testing::Uncover({0, 0, 40, 10});
             layer::testing::Uncover({0, 10, 40, 30});
         },
         {WM_TIMER}, 40, 30, kFrame, {{0, 0, 40, 10}, {0, 10, 40, 30}}},
        {"resized", [] { layer::testing::Resize(50, 35); }, {WM_PAINT, WM_ERASEBKGND, WM_TIMER}, 50, 35,
         0xFFFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        name_ = std::string("Test ") + c.what;
        HWND window = Make();
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
        layer::PixelView screen = layer::testing::Screen();
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) screen.Row(y)[x] = kFrame;
        g_log.clear();
        static const Case* current;
        current = &c;
        layer::testing::OnTick([](int tick) {
            if (tick == 1) current->event();
            if (tick == 2) layer::testing::RequestClose();
        });
        Loop();
        std::vector<UINT> messages = Messages();
        messages.resize(std::min(messages.size(), c.messages.size()));
        EXPECT_EQ(messages, c.messages);
        screen = layer::testing::Screen();
        ASSERT_EQ(screen.width, c.width);
        ASSERT_EQ(screen.height, c.height);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) ASSERT_EQ(screen.Row(y)[x], c.colour) << x << ", " << y;
        const std::vector<layer::Box>& reshown = layer::testing::UncoveredShown();
        ASSERT_EQ(reshown.size(), c.reshown.size());
        for (std::size_t i = 0; i < reshown.size(); ++i) {
            EXPECT_EQ(reshown[i].left, c.reshown[i].left);
            EXPECT_EQ(reshown[i].top, c.reshown[i].top);
            EXPECT_EQ(reshown[i].right, c.reshown[i].right);
            EXPECT_EQ(reshown[i].bottom, c.reshown[i].bottom);
        }
    }
}

// A class whose background paints nothing puts nothing on the screen when the
// window is shown or resized; the first drawing after either must then send
// the whole client area, which the screen does not hold yet, and the next one
// only what it changed.
TEST_F(WindowTest, FirstPresentAfterShowOrResizeSendsAllWhenTheBackgroundPaintsNothing) {
    static std::vector<std::vector<int>> presents;
    presents.clear();
    layer::testing::OnPresent([](const layer::Box& b) { presents.push_back({b.left, b.top, b.right, b.bottom}); });
    static HWND window;
    window = Make(CS_DBLCLKS, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    // A white 2 by 2 box at (left, top), drawn on the window.
    static const auto box = [](int left, int top) {
        HDC dc = GetDC(window);
        SelectObject(dc, GetStockObject(WHITE_PEN));
        Rectangle(dc, left, top, left + 2, top + 2);
        ReleaseDC(window, dc);
    };
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    box(3, 4);
    box(10, 12);
    layer::testing::OnTick([](int tick) {
        if (tick == 1) layer::testing::Resize(50, 35);
        if (tick == 2) {
            box(20, 8);
            box(30, 9);
        }
        if (tick == 3) layer::testing::RequestClose();
    });
    Loop();
    layer::testing::OnPresent(nullptr);
    const std::vector<std::vector<int>> want = {
        {0, 0, 40, 30}, {10, 12, 12, 14},  // after the show
        {0, 0, 50, 35}, {30, 9, 32, 11},   // after the resize
    };
    EXPECT_EQ(presents, want);
}

TEST_F(WindowTest, TimerMessagesNeverPileUp) {
    HWND window = Make();
    ShowWindow(window, SW_SHOWDEFAULT);
    g_slowTicks = 55;  // every frame takes five and a half periods
    layer::testing::OnTick([](int tick) {
        if (tick == 11) layer::testing::RequestClose();
    });
    Loop();
    EXPECT_EQ(g_ticks, 10);
    const int timers = static_cast<int>(std::count_if(g_log.begin(), g_log.end(),
                                                      [](const Logged& l) { return l.message == WM_TIMER; }));
    EXPECT_EQ(timers, 10);
}

TEST_F(WindowTest, ATimerFallenBehindTicksOnceThenAPeriodLater) {
    HWND window = Make();
    ShowWindow(window, SW_SHOWDEFAULT);
    layer::testing::OnTick([](int tick) {
        // A stall of four and a half periods just before the fourth tick runs.
        if (tick == 4) layer::testing::Elapse(45);
        if (tick == 7) layer::testing::RequestClose();
    });
    Loop();
    EXPECT_EQ(g_tickMs, (std::vector<std::uint64_t>{10, 20, 30, 85, 95, 105}));
}

TEST_F(WindowTest, TimersOnlyWhenTheQueueIsEmpty) {
    HWND window = Make();
    ShowWindow(window, SW_SHOWDEFAULT);
    layer::testing::OnTick([](int tick) {
        if (tick == 1) {
            layer::testing::Click(1, 3, 3, 1);
            layer::testing::Click(1, 3, 3, 2);
        }
        if (tick == 2) layer::testing::RequestClose();
    });
    Loop();
    const std::vector<UINT> expected{WM_CREATE, WM_PAINT, WM_ERASEBKGND, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
                                     WM_TIMER, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    EXPECT_EQ(Messages(), expected) << "input announced with tick 1 comes before it";
}

TEST_F(WindowTest, DoubleClicksNeedTheClassStyle) {
    HWND window = Make(0);
    ShowWindow(window, SW_SHOWDEFAULT);
    layer::testing::OnTick([](int tick) {
        if (tick == 1) {
            layer::testing::Click(3, 3, 3, 1);
            layer::testing::Click(3, 3, 3, 2);
        }
        if (tick == 2) layer::testing::RequestClose();
    });
    Loop();
    const std::vector<UINT> messages = Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), static_cast<UINT>(WM_RBUTTONDOWN)), 2);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), static_cast<UINT>(WM_RBUTTONDBLCLK)), 0);
}

TEST_F(WindowTest, AltF4ClosesByDefault) {
    HWND window = Make();
    ShowWindow(window, SW_SHOWDEFAULT);
    layer::testing::OnTick([](int tick) {
        if (tick == 2) layer::testing::KeyMessage(VK_F4, true, true);
        if (tick > 3) ADD_FAILURE() << "still open at tick " << tick;
    });
    EXPECT_EQ(Loop(), 7);
    EXPECT_EQ(g_ticks, 1);
}

TEST_F(WindowTest, WindowDeviceContextsGoWithTheWindow) {
    HWND window = Make();
    const int before = layer::testing::LiveObjects();
    HDC dc = GetDC(window);
    ASSERT_TRUE(dc);
    EXPECT_EQ(layer::testing::LiveObjects(), before + 1);
    layer::testing::OnTick([](int) { layer::testing::RequestClose(); });
    Loop();
    EXPECT_EQ(layer::testing::LiveObjects(), before);
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "already gone with the window";
    EXPECT_FALSE(GetDC(window));
}

}  // namespace
