// The title and access-code screen, scripted key by key on the headless backend:
// which step and scene each tick leaves, and what the frames show.
#include "app/main_window.h"
#include "bar_widths.h"
#include "frames.h"
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"
#include "scenes/frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using kestravon_test::kBarWidths;
using kestravon_test::RunScenario;

// One title tick: the keys pressed (+) and released (-) before it, "_" for
// SPACE, and the access step and scene it leaves.
struct Tick {
    std::string keys;
    int step;
    int scene;
};

struct Scenario {
    const char* name;
    const char* beforeTitle;  // keys before tick 1, so down before the first title frame
    std::vector<Tick> ticks;  // from tick 2, the first title frame
};

constexpr int T = SceneTitle;
constexpr int E = SceneEnd;

// Ticks that type letters from..to of the code with a release after each.
std::vector<Tick> Typed(const char* letters, int firstStep) {
    std::vector<Tick> ticks;
    for (int i = 0; letters[i]; ++i) {
        ticks.push_back({std::string("+") + letters[i], firstStep + i + 1, T});
        ticks.push_back({std::string("-") + letters[i], firstStep + i + 1, T});
    }
    return ticks;
}

std::vector<Tick> Join(std::vector<Tick> a, const std::vector<Tick>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"typing the code with releases between keys", "",
         Join(Join({{"", 0, T}}, Typed("TOMBLO", 0)), {{"+_", 6, E}, {"-_", 6, E}, {"", 6, E}})},
        {"the third letter while the second is due", "",
         Join({{"", 0, T}, {"+T", 1, T}, {"-T", 1, T}, {"+M", 1, T}, {"-M", 1, T}, {"+O", 2, T}, {"-O", 2, T}},
              {{"+M", 3, T}})},
        {"the third letter held while the second is accepted", "",
         {{"", 0, T}, {"+T", 1, T}, {"-T", 1, T}, {"+M", 1, T}, {"+O", 2, T}, {"-O", 2, T}, {"", 2, T},
          {"-M", 2, T}, {"+M", 3, T}}},
        {"keys outside the code", "",
         {{"", 0, T}, {"+X", 0, T}, {"-X +Q +A", 0, T}, {"+T", 1, T}, {"-T -Q -A +Z", 1, T}, {"+O", 2, T}}},
        {"holding the accepted letter", "",
         {{"", 0, T}, {"+T", 1, T}, {"", 1, T}, {"", 1, T}, {"", 1, T}, {"+O", 2, T}, {"", 2, T}}},
        {"pressing the first two letters together", "",
         {{"", 0, T}, {"+T +O", 1, T}, {"", 1, T}, {"-O", 1, T}, {"+O", 2, T}}},
        {"the repeated O held since the second letter", "",
         {{"", 0, T}, {"+T", 1, T}, {"-T", 1, T}, {"+O", 2, T}, {"+M", 3, T}, {"-M", 3, T}, {"+B", 4, T},
          {"-B", 4, T}, {"+L", 5, T}, {"-L", 5, T}, {"", 5, T}, {"-O", 5, T}, {"+O", 6, T}}},
        {"the repeated O pressed with the fifth letter", "",
         Join(Join({{"", 0, T}}, Typed("TOMB", 0)), {{"+L +O", 5, T}, {"-L", 5, T}, {"-O", 5, T}, {"+O", 6, T}})},
        {"several code keys in one tick", "",
         {{"", 0, T}, {"+T +O +M +B +L", 1, T}, {"-T -O -M -B -L", 1, T}, {"+O +M +B +L", 2, T},
          {"-O -M -B -L", 2, T}, {"+M +B +L", 3, T}, {"-M -B -L", 3, T}, {"+B +L +O", 4, T}}},
        {"SPACE before the code is complete", "",
         Join(Join({{"", 0, T}, {"+_", 0, T}, {"+T", 1, T}, {"-T -_", 1, T}, {"+_", 1, T}, {"-_", 1, T}},
                   Typed("OMBLO", 1)),
              {{"+_", 6, E}})},
        {"SPACE already down when the sixth letter is accepted", "",
         Join(Join({{"", 0, T}}, Typed("TOMBL", 0)),
              {{"+_ +O", 6, T}, {"", 6, T}, {"-O", 6, T}, {"-_", 6, T}, {"+_", 6, E}, {"", 6, E}})},
        {"a code key held since before the first title frame", "+T",
         {{"", 0, T}, {"", 0, T}, {"-T", 0, T}, {"+T", 1, T}}},
        {"keys do nothing on the end screen", "",
         Join(Join({{"", 0, T}}, Typed("TOMBLO", 0)), {{"+_", 6, E}, {"-_ +T", 6, E}, {"-T +_", 6, E}})},
    };
    return scenarios;
}

void Apply(const std::string& keys) {
    for (const char* k = keys.c_str(); *k; ++k) {
        if (*k != '+' && *k != '-') continue;
        const int key = k[1] == '_' ? VK_SPACE : k[1];
        if (*k == '+') layer::testing::PressKey(key);
        else layer::testing::ReleaseKey(key);
        ++k;
    }
}

const Scenario* g_scenario;

TEST(TitleScreen, AccessCodeEntryTickByTick) {
    for (const Scenario& scenario : Scenarios()) {
        g_scenario = &scenario;
        const int status = RunScenario([] {
            layer::testing::OnTick([](int tick) {
                const Scenario& s = *g_scenario;
                const int n = static_cast<int>(s.ticks.size());
                if (tick == 1) Apply(s.beforeTitle);
                if (tick >= 3 && tick - 3 < n) {
                    const Tick& done = s.ticks[tick - 3];
                    EXPECT_EQ(g_accessStep, done.step) << s.name << ", title tick " << tick - 2 << " (" << done.keys << ")";
                    EXPECT_EQ(g_scene, done.scene) << s.name << ", title tick " << tick - 2 << " (" << done.keys << ")";
                }
                if (tick >= 2 && tick - 2 < n) Apply(s.ticks[tick - 2].keys);
                if (tick - 2 == n) layer::testing::RequestClose();
            });
            ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
            layer::testing::RunProgram();
        });
        EXPECT_EQ(status, 0) << scenario.name;
    }
}

// Pixels of presented frames.

using kestravon_test::Frame;
using kestravon_test::Grab;

constexpr std::uint32_t kOrange = 0xFF7F27;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;

std::uint32_t At(const Frame& f, int x, int y) { return f.At(x, y); }

// Pixels in [left, right) x [top, bottom) that satisfy a test.
template <class F>
int Count(const Frame& f, int left, int top, int right, int bottom, F test) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += test(At(f, x, y)) ? 1 : 0;
    return n;
}

bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

bool Light(std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0; }

// The lowest row of white text ink under the input box, above the bar.
int WhiteInkBottom(const Frame& f) {
    int last = -1;
    for (int y = 320; y < 360; ++y)
        for (int x = 60; x < 700; ++x)
            if (Light(At(f, x, y))) last = y;
    return last;
}

void CheckTitleFrame(const Frame& f, int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // The input box: white, with a two-pixel black frame.
    for (int x = 60; x < 245; ++x) {
        for (int y : {280, 281, 318, 319}) ASSERT_EQ(At(f, x, y), 0u) << x << "," << y;
    }
    for (int y = 280; y < 320; ++y) {
        for (int x : {60, 61, 243, 244}) ASSERT_EQ(At(f, x, y), 0u) << x << "," << y;
    }
    // The marks: ink in the cells of positions 1 to step, none further right.
    for (int p = 1; p <= 6; ++p) {
        const int left = 65 + 30 * (p - 1);
        const int ink = Count(f, left, 282, std::min(left + 30, 243), 318, [](std::uint32_t px) { return px != kWhite; });
        if (p <= step) { EXPECT_GT(ink, 10) << "mark " << p; }
        else { EXPECT_EQ(ink, 0) << "mark " << p; }
    }
    if (step == 0) { EXPECT_EQ(Count(f, 62, 282, 243, 318, [](std::uint32_t px) { return px != kWhite; }), 0); }
    // The bar fill, inside the bar's two-pixel frame.
    const int fillEnd = std::min(60 + kBarWidths[step], 538);
    EXPECT_EQ(Count(f, 62, 363, fillEnd, 364, [](std::uint32_t px) { return px == kOrange; }) +
                  Count(f, 62, 363, fillEnd, 364, Dark),
              fillEnd - 62);
    EXPECT_EQ(At(f, fillEnd - 1, 363), kOrange);
    EXPECT_EQ(Count(f, fillEnd, 362, 538, 398, [](std::uint32_t px) { return px == kOrange; }), 0);
    for (int x = 60; x < 540; ++x) {
        for (int y : {360, 361, 398, 399}) ASSERT_EQ(At(f, x, y), 0u) << x << "," << y;
    }
    // The completion line only at step 6, black on the bar.
    const int barInk = Count(f, 62, 362, fillEnd, 398, Dark);
    if (step == 6) { EXPECT_GT(barInk, 300); }
    else { EXPECT_EQ(barInk, 0); }
    // The footer: black ink along its line.
    EXPECT_GT(Count(f, 0, 555, 600, 580, [](std::uint32_t px) { return px == 0; }), 300);
}

TEST(TitleScreen, FramesShowEachStep) {
    EXPECT_EQ(RunScenario([] {
                  static const char kCode[] = "TOMBLO";
                  layer::testing::OnTick([](int tick) {
                      // Title tick 1 shows step 0; each letter is pressed two ticks after the last.
                      if (tick >= 3 && tick % 2 == 1) {
                          const Frame f = Grab();
                          const int step = (tick - 3) / 2;
                          CheckTitleFrame(f, step);
                          // The prompt's 35-pixel font ends above row 355; the 45-pixel
                          // progress texts reach further down.
                          if (step == 0) { EXPECT_LT(WhiteInkBottom(f), 355); }
                          if (step > 0) { EXPECT_GE(WhiteInkBottom(f), 355); }
                          if (step < 6) layer::testing::PressKey(kCode[step]);
                          if (step == 6) layer::testing::RequestClose();
                      }
                      if (tick >= 4 && tick % 2 == 0) layer::testing::ReleaseAllKeys();
                  });
                  ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
                  layer::testing::RunProgram();
              }),
              0);
}

// The end screen: red text in its 25-pixel cell on black over 1024 x 600, the
// rest kept from the title frame before it.
void CheckEndFrame(const Frame& end, const Frame& title) {
    int redRows = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const std::uint32_t p = At(end, x, y);
            ASSERT_EQ(p & 0x00FFFF, 0u) << x << "," << y;
            if (p) redRows = std::max(redRows, y + 1);
        }
    }
    EXPECT_GT(redRows, 15) << "a 25-pixel font reaches well down its cell";
    EXPECT_LE(redRows, 25) << "the 25-pixel footer font, not a larger one";
    EXPECT_GT(Count(end, 0, 0, 300, 25, [](std::uint32_t p) { return p == kRed; }), 50);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (x >= 1024 || y >= 600) { ASSERT_EQ(At(end, x, y), At(title, x, y)); }
}

TEST(TitleScreen, SpaceTickPresentsATitleFrameThenTheEndScreenFollows) {
    EXPECT_EQ(RunScenario([] {
                  static Frame spaceFrame;
                  static const char kCode[] = "TOMBLO";
                  layer::testing::OnTick([](int tick) {
                      const int i = tick - 3;
                      if (i >= 0 && i < 12) {
                          if (i % 2 == 0) layer::testing::PressKey(kCode[i / 2]);
                          else layer::testing::ReleaseAllKeys();
                      }
                      if (tick == 16) layer::testing::PressKey(VK_SPACE);
                      if (tick == 17) {
                          EXPECT_EQ(g_scene, SceneEnd);
                          spaceFrame = Grab();
                          CheckTitleFrame(spaceFrame, 6);
                      }
                      if (tick == 18) {
                          CheckEndFrame(Grab(), spaceFrame);
                          layer::testing::RequestClose();
                      }
                  });
                  ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
                  layer::testing::RunProgram();
              }),
              0);
}

}  // namespace
