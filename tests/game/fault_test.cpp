// Platform calls that fail: the game skips what needs them, runs on with null
// handles, exits 0 and leaks nothing.
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"
#include "scenes/frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using layer::Fault;

struct Case {
    const char* name;
    std::vector<Fault> faults;
    bool windowMade;
    bool ticks;
};

const std::vector<Fault> kAfterWindow = {Fault::SetTimer,  Fault::GetDC, Fault::CreateCompatibleDC,
                                         Fault::CreateCompatibleBitmap, Fault::CreatePen,
                                         Fault::CreateBrushIndirect, Fault::CreateFontA, Fault::LoadImageA};

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"RegisterClassExA", {Fault::RegisterClassExA}, false, false},
        {"CreateWindowExA", {Fault::CreateWindowExA}, false, false},
        {"SetTimer", {Fault::SetTimer}, true, false},
        {"GetDC", {Fault::GetDC}, true, true},
        {"CreateCompatibleDC", {Fault::CreateCompatibleDC}, true, true},
        {"CreateCompatibleBitmap", {Fault::CreateCompatibleBitmap}, true, true},
        {"CreatePen", {Fault::CreatePen}, true, true},
        {"CreateBrushIndirect", {Fault::CreateBrushIndirect}, true, true},
        {"CreateFontA", {Fault::CreateFontA}, true, true},
        {"LoadImageA", {Fault::LoadImageA}, true, true},
        {"every call after the window but the timer",
         std::vector<Fault>(kAfterWindow.begin() + 1, kAfterWindow.end()), true, true},
        {"every call after the window", kAfterWindow, true, false},
    };
    std::vector<Fault> all = kAfterWindow;
    all.push_back(Fault::RegisterClassExA);
    all.push_back(Fault::CreateWindowExA);
    cases.push_back({"all of them", all, false, false});
    return cases;
}

const Case* g_case;

// Types the whole code and SPACE, then stays on the end screen, then closes.
void Script(int tick) {
    constexpr char kKeys[] = "TOMBLO ";
    const int key = (tick - 3) / 4;
    if (tick >= 3 && key < 7) {
        if ((tick - 3) % 4 == 0) layer::testing::PressKey(kKeys[key]);
        if ((tick - 3) % 4 == 2) layer::testing::ReleaseKey(kKeys[key]);
    }
    if (tick == 40) layer::testing::RequestClose();
}

TEST(Faults, GameRunsOnExitsZeroAndLeaksNothing) {
    for (const Case& c : Cases()) {
        g_case = &c;
        const int status = kestravon_test::RunScenario([] {
            for (Fault f : g_case->faults) layer::testing::FailCall(f);
            layer::testing::OnTick(Script);
            kestravon_test::AfterWinMain([] {
                EXPECT_EQ(layer::testing::LiveObjects(), 0) << g_case->name;
                EXPECT_EQ(layer::testing::Ticks() > 0, g_case->ticks) << g_case->name;
                if (g_case->ticks) {
                    EXPECT_EQ(g_scene, SceneEnd) << g_case->name << ": the code was still typed";
                    EXPECT_EQ(layer::testing::Ticks(), 40) << g_case->name;
                }
                if (!g_case->windowMade) { EXPECT_EQ(layer::testing::Presents(), 0) << g_case->name; }
            });
            ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
            layer::testing::RunProgram();
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

}  // namespace
