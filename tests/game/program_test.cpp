// The whole program on the headless backend: start-up, the frame tick, the scene
// sequence, the end screen and teardown, each scenario in a process of its own.
#include "app/main_window.h"
#include "fade_recorder.h"
#include "gfx/primitives.h"
#include "frames.h"
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"
#include "scenes/frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

using kestravon_test::AfterWinMain;
using kestravon_test::RunScenario;
using layer::testing::Screen;

using kestravon_test::FadeCallCount;
using kestravon_test::FadeCalls;

constexpr int kFadeNotMadeFirst = 102;
constexpr int kFadeNotEndedLast = 106;
bool g_checkFadeAtTheEnd;

// The fade library's calls so far are exactly the first count of these: the
// constructor with g_fade's address alone, then the destructor with that
// address and the in-place flags.
bool FadeCallsAre(std::size_t count) {
    const kestravon_test::FadeCall expected[] = {{49, &g_fade, 0}, {50, &g_fade, 2}};
    if (FadeCallCount() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const kestravon_test::FadeCall& call = FadeCalls()[i];
        if (call.ordinal != expected[i].ordinal || call.self != expected[i].self || call.flags != expected[i].flags) {
            return false;
        }
    }
    return true;
}

// Destroyed after every other static object of the program, g_fade included.
struct LastWord {
    ~LastWord() {
        if (g_checkFadeAtTheEnd && !FadeCallsAre(2)) _exit(kFadeNotEndedLast);
    }
};
__attribute__((init_priority(101))) LastWord g_lastWord;

// Before WinMain, and again once it has returned: the constructor's call alone.
void CheckFadeMadeOnly() {
    if (!FadeCallsAre(1)) _exit(kFadeNotMadeFirst);
}

using kestravon_test::Frame;
using kestravon_test::Grab;

std::uint32_t At(const Frame& f, int x, int y) { return f.At(x, y); }

void InAssets() { ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0); }

TEST(Program, FirstTickPresentsTheBufferUntouchedAndDrawsNothing) {
    EXPECT_EQ(RunScenario([] {
                  static int presentsBefore;
                  static int polls;
                  layer::testing::OnKeyPoll([](int) { ++polls; });
                  layer::testing::OnTick([](int tick) {
                      if (tick == 1) {
                          presentsBefore = layer::testing::Presents();
                          EXPECT_EQ(Grab(), (Frame{1035, std::vector<std::uint32_t>(1035 * 615, 0xFFFFFF)})) << "class background";
                      }
                      if (tick == 2) {
                          EXPECT_EQ(layer::testing::Presents(), presentsBefore + 1);
                          EXPECT_EQ(Grab(), (Frame{1035, std::vector<std::uint32_t>(1035 * 615, 0)})) << "the new bitmap, as made";
                          EXPECT_EQ(g_scene, SceneTitle);
                          EXPECT_EQ(g_accessStep, 0);
                          EXPECT_EQ(polls, 0);
                          EXPECT_EQ(g_font, nullptr) << "no title frame yet";
                          layer::testing::RequestClose();
                      }
                  });
                  layer::testing::RunProgram();
              }),
              0);
}

TEST(Program, TitleSceneFirstRunsOnTickTwo) {
    EXPECT_EQ(RunScenario([] {
                  static int firstPollTick;
                  layer::testing::OnKeyPoll([](int) {
                      if (!firstPollTick) firstPollTick = layer::testing::Ticks();
                  });
                  layer::testing::OnTick([](int tick) {
                      if (tick == 3) {
                          EXPECT_EQ(firstPollTick, 2);
                          EXPECT_NE(g_font, nullptr);
                          layer::testing::RequestClose();
                      }
                  });
                  layer::testing::RunProgram();
              }),
              0);
}

TEST(Program, UnknownScenesDrawNothingAndStillPresent) {
    for (int scene : {3, -1}) {
        static int s_scene;
        s_scene = scene;
        EXPECT_EQ(RunScenario([] {
                      static Frame before;
                      static int presents;
                      layer::testing::OnTick([](int tick) {
                          if (tick == 3) g_scene = s_scene;
                          if (tick == 4) {
                              before = Grab();
                              presents = layer::testing::Presents();
                          }
                          if (tick == 7) {
                              EXPECT_EQ(Grab(), before);
                              EXPECT_EQ(layer::testing::Presents(), presents + 3);
                              EXPECT_EQ(g_scene, s_scene);
                              layer::testing::RequestClose();
                          }
                      });
                      InAssets();
                      layer::testing::RunProgram();
                  }),
                  0)
            << "scene " << scene;
    }
}

TEST(Program, EndScreenCoversExactly1024By600AndKeepsTheMargins) {
    EXPECT_EQ(RunScenario([] {
                  static Frame title;
                  layer::testing::OnTick([](int tick) {
                      if (tick == 3) {
                          title = Grab();
                          g_scene = SceneEnd;
                      }
                      if (tick == 4 || tick == 9) {
                          const Frame end = Grab();
                          int red = 0;
                          for (int y = 0; y < kScreenHeight; ++y) {
                              for (int x = 0; x < kScreenWidth; ++x) {
                                  const std::uint32_t p = At(end, x, y);
                                  if (x >= 1024 || y >= 600) {
                                      ASSERT_EQ(p, At(title, x, y)) << x << "," << y << " kept from the title frame";
                                  } else if (p != 0) {
                                      ASSERT_EQ(p & 0x00FFFF, 0u) << x << "," << y << " only black and red";
                                      ASSERT_LT(y, 25) << "the text lies in its 25-pixel cell";
                                      ++red;
                                  }
                              }
                          }
                          EXPECT_GT(red, 200) << "the red line is there";
                          EXPECT_EQ(At(end, 0, 599), 0u);
                          EXPECT_EQ(At(end, 1023, 0), 0u);
                      }
                      if (tick == 10) layer::testing::RequestClose();
                  });
                  InAssets();
                  layer::testing::RunProgram();
              }),
              0);
}

TEST(Program, ClosingEndsWithExitCodeZeroAndReleasesEverything) {
    EXPECT_EQ(RunScenario([] {
                  CheckFadeMadeOnly();
                  g_checkFadeAtTheEnd = true;
                  layer::testing::OnTick([](int tick) {
                      if (tick == 6) layer::testing::RequestClose();
                  });
                  AfterWinMain([] {
                      CheckFadeMadeOnly();
                      if (layer::testing::LiveObjects() != 0 || layer::testing::Ticks() != 6) _exit(103);
                  });
                  InAssets();
                  layer::testing::RunProgram();
              }),
              0);
}

TEST(Program, FailedClassRegistrationMakesNoWindowAndExitsZero) {
    EXPECT_EQ(RunScenario([] {
                  CheckFadeMadeOnly();
                  g_checkFadeAtTheEnd = true;
                  layer::testing::FailCall(layer::Fault::RegisterClassExA);
                  AfterWinMain([] {
                      CheckFadeMadeOnly();
                      if (layer::testing::Presents() != 0 || layer::testing::LiveObjects() != 0) _exit(105);
                  });
                  layer::testing::RunProgram();
              }),
              0);
}

TEST(Program, MouseInputChangesNothing) {
    EXPECT_EQ(RunScenario([] {
                  static Frame before;
                  layer::testing::OnTick([](int tick) {
                      if (tick == 3) {
                          before = Grab();
                          layer::testing::MoveMouse(100, 300);
                          layer::testing::Click(1, 100, 300, 1);
                          layer::testing::Click(1, 100, 300, 2);
                          layer::testing::Click(3, 150, 300, 1);
                          layer::testing::Click(3, 150, 300, 2);
                      }
                      if (tick == 5) {
                          EXPECT_EQ(Grab(), before);
                          EXPECT_EQ(g_scene, SceneTitle);
                          EXPECT_EQ(g_accessStep, 0);
                          layer::testing::RequestClose();
                      }
                  });
                  InAssets();
                  layer::testing::RunProgram();
              }),
              0);
}

}  // namespace
