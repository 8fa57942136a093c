// The texts on the window as text: what each drawing does to the runs of the
// bitmaps and the window, and that a repeated frame leaves them untouched.
#include "canvas.h"
#include "deferred.h"
#include "headless.h"
#include "runs.h"
#include "shown_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kestravon_test::Canvas;
using kestravon_test::ShownWindow;

constexpr int kWidth = 120;
constexpr int kHeight = 80;

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";
// "開始" (start)
constexpr char kStart[] = "\x8a\x4a\x8e\x6e";

// A shown window, two bitmaps to draw in and a 16-pixel font.
struct Scene {
    Scene() {
        for (HDC target : {back.dc, other.dc}) {
            SelectObject(target, font);
            SetBkMode(target, TRANSPARENT);
        }
    }
    ~Scene() {
        for (HDC target : {back.dc, other.dc}) SelectObject(target, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }

    static void Text(HDC target, int x, int y, const char* text) {
        TextOutA(target, x, y, text, static_cast<int>(std::strlen(text)));
    }
    static void Fill(HDC target, int left, int top, int right, int bottom) {
        SelectObject(target, GetStockObject(BLACK_PEN));
        SelectObject(target, GetStockObject(WHITE_BRUSH));
        Rectangle(target, left, top, right, bottom);
    }
    void Show() { BitBlt(dc, 0, 0, kWidth, kHeight, back.dc, 0, 0, SRCCOPY); }

    ShownWindow shown{"Runs", kWidth, kHeight};
    HWND window = shown.window;
    HDC dc = shown.dc;
    Canvas back{kWidth, kHeight};
    Canvas other{kWidth, kHeight};
    HFONT font = CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, kFace);
};

struct Placed {
    int x, y;
    std::string text;
};

struct Case {
    const char* name;
    std::function<void(Scene&)> draw;
    std::vector<Placed> want;  // the window's texts in reading order, where each run starts
};

const Case kCases[] = {
    {"a text drawn and copied to the window",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "Press SPACE");
         s.Show();
     },
     {{10, 20, "Press SPACE"}}},
    {"code page 932 comes out as UTF-8",
     [](Scene& s) {
         Scene::Text(s.back.dc, 4, 4, kStart);
         s.Show();
     },
     {{4, 4, "\xE9\x96\x8B\xE5\xA7\x8B"}}},
    {"drawn, then filled over",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "gone");
         Scene::Fill(s.back.dc, 0, 0, kWidth, kHeight);
         s.Show();
     },
     {}},
    {"partly covered by a fill",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "gone");
         Scene::Text(s.back.dc, 10, 50, "kept");
         Scene::Fill(s.back.dc, 12, 29, 14, 32);
         s.Show();
     },
     {{10, 50, "kept"}}},
    {"partly covered by a block copy",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "gone");
         BitBlt(s.back.dc, 0, 0, 14, 30, s.other.dc, 0, 0, SRCCOPY);
         s.Show();
     },
     {}},
    {"a bar over the foot of a text and a frame round its head leave it",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "kept");
         Scene::Fill(s.back.dc, 0, 34, kWidth, 60);
         SelectObject(s.back.dc, GetStockObject(NULL_BRUSH));
         Rectangle(s.back.dc, 5, 21, 80, 60);
         s.Show();
     },
     {{10, 20, "kept"}}},
    {"a copy that takes part of a text leaves it behind",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "half");
         BitBlt(s.dc, 0, 0, 20, kHeight, s.back.dc, 0, 0, SRCCOPY);
     },
     {}},
    {"copied twice with offsets",
     [](Scene& s) {
         Scene::Text(s.other.dc, 2, 3, "moved");
         BitBlt(s.back.dc, 5, 4, 60, 30, s.other.dc, 0, 0, SRCCOPY);
         BitBlt(s.dc, 30, 40, 70, 40, s.back.dc, 0, 0, SRCCOPY);
     },
     {{37, 47, "moved"}}},
    {"copied by a turned copy",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "turned");
         const POINT corners[3] = {{kWidth, 0}, {kWidth, kHeight}, {0, 0}};
         PlgBlt(s.dc, corners, s.back.dc, 0, 0, kWidth, kHeight, nullptr, 0, 0);
     },
     {}},
    {"a turned copy over a text on the window removes it",
     [](Scene& s) {
         Scene::Text(s.dc, 10, 20, "under");
         const POINT corners[3] = {{20, 0}, {20, 30}, {0, 0}};
         PlgBlt(s.dc, corners, s.other.dc, 0, 0, 30, 20, nullptr, 0, 0);
     },
     {}},
    {"two texts on one row, and one above them drawn last",
     [](Scene& s) {
         Scene::Text(s.back.dc, 70, 40, "right");
         Scene::Text(s.back.dc, 5, 40, "left");
         Scene::Text(s.back.dc, 40, 10, "top");
         s.Show();
     },
     {{40, 10, "top"}, {5, 40, "left"}, {70, 40, "right"}}},
    {"a text drawn again in its place is one run",
     [](Scene& s) {
         Scene::Text(s.back.dc, 10, 20, "again");
         Scene::Text(s.back.dc, 10, 20, "again");
         s.Show();
         s.Show();
     },
     {{10, 20, "again"}}},
    {"a text drawn onto the window, then a fill there",
     [](Scene& s) {
         Scene::Text(s.dc, 10, 20, "first");
         Scene::Text(s.dc, 10, 50, "second");
         Scene::Fill(s.dc, 0, 45, kWidth, kHeight);
     },
     {{10, 20, "first"}}},
};

class RunsTest : public ::testing::TestWithParam<Case> {};

TEST_P(RunsTest, TheWindowsTextsAreWhatItShows) {
    Scene scene;
    GetParam().draw(scene);
    std::vector<std::string> texts;
    std::vector<Placed> placed;
    for (const Placed& want : GetParam().want) texts.push_back(want.text);
    EXPECT_EQ(layer::runs::WindowTexts(), texts);
    const auto& list = layer::runs::OnWindow().list;
    for (const Placed& want : GetParam().want) {
        bool found = false;
        for (const layer::runs::Run& run : list) found |= run.x == want.x && run.y == want.y;
        EXPECT_TRUE(found) << want.text << " at " << want.x << ", " << want.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A frame that repeats the last one, drawn into the back buffer and shown, is
// not done: neither the back buffer's texts nor the window's change.
TEST(Runs, ARepeatedFrameDoesNoWorkOnThem) {
    Scene scene;
    const auto frame = [&] {
        Scene::Fill(scene.back.dc, 0, 0, kWidth, kHeight);
        Scene::Text(scene.back.dc, 10, 20, "Press SPACE");
        scene.Show();
    };
    frame();
    frame();
    const std::uint64_t back = layer::FindListed(scene.back.bitmap)->runs.version;
    const std::uint64_t window = layer::runs::OnWindow().version;
    frame();
    EXPECT_EQ(layer::FindListed(scene.back.bitmap)->runs.version, back);
    EXPECT_EQ(layer::runs::OnWindow().version, window);
    EXPECT_EQ(layer::runs::WindowTexts(), std::vector<std::string>{"Press SPACE"});
}

}  // namespace
