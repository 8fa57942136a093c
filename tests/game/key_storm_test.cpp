// Random key storms on the title screen: code keys, other keys and SPACE pressed,
// held and released at random ticks and between polls. After every tick the
// step never falls and rises by at most one, only on a counted press of the due
// letter; the scene leaves the title only at step 6 on a counted SPACE; and the
// frame presented shows the step.
//
// The 2,000 sequences have the seeds 1 to 2000. KESTRAVON_STORM_SEEDS=FIRST-LAST
// runs the sequences of those seeds only, which is how CTest runs them: as
// several entries over disjoint ranges, side by side. A failing sequence prints
// its seed; KESTRAVON_STORM_SEEDS=N-N replays that one.
#include "app/main_window.h"
#include "bar_widths.h"
#include "headless.h"
#include "input/keys.h"
#include "layer_hooks.h"
#include "scenario.h"
#include "scenes/frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr char kCode[] = "TOMBLO";
constexpr std::array<int, 9> kKeys = {'T', 'O', 'M', 'B', 'L', 'X', 'Q', VK_SPACE, 'A'};
constexpr std::uint32_t kOrange = 0xFF7F27;

constexpr std::uint32_t kLastSeed = 2000;

struct Storm {
    std::uint32_t firstSeed = 1;
    int sequences = static_cast<int>(kLastSeed);
    // The running sequence.
    int index = 0;
    std::mt19937 random;
    int ticksLeft = 0;
    bool starting = true;  // the start scene's tick of a new sequence
    std::array<bool, 256> down{};
    std::array<int, 256> lastPoll{};  // 0 not polled since the start, 1 up, 2 down
    std::array<bool, 256> counted{};  // the poll in this tick counted a press
    int step = 0;
    int scene = SceneStart;
    std::ostringstream log;
};

Storm g;

std::uint32_t Seed() { return g.firstSeed + static_cast<std::uint32_t>(g.index); }

void Set(int key, bool down) {
    g.down[key] = down;
    if (down) layer::testing::PressKey(key);
    else layer::testing::ReleaseKey(key);
    g.log << (down ? " +" : " -") << (key == VK_SPACE ? '_' : static_cast<char>(key));
}

void Shake(int percent) {
    for (int key : kKeys) {
        if (static_cast<int>(g.random() % 100) < percent) Set(key, !g.down[key]);
    }
}

void Fail(const std::string& what) {
    ADD_FAILURE() << what << "\n  sequence seed " << Seed() << " (replay with KESTRAVON_STORM_SEEDS="
                  << Seed() << "-" << Seed() << "), keys by tick:" << g.log.str();
    layer::testing::RequestClose();
}

// Before every key-state read: sometimes a key changes between two polls.
void OnPoll(int key) {
    if (g.random() % 8 == 0) {
        g.log << " |";
        Shake(15);
    }
    const bool down = g.down[key];
    g.counted[key] = down && g.lastPoll[key] == 1;
    g.lastPoll[key] = down ? 2 : 1;
}

int RightmostOrange() {
    const layer::PixelView v = layer::testing::Screen();
    int right = -1;
    for (int x = 62; x < 538; ++x)
        if (v.Row(363)[x] == kOrange) right = x;
    return right;
}

void Check() {
    const int step = g_accessStep;
    const int scene = g_scene;
    if (step < g.step || step > g.step + 1) Fail("step went from " + std::to_string(g.step) + " to " + std::to_string(step));
    if (step == g.step + 1 && !g.counted[static_cast<unsigned char>(kCode[g.step])])
        Fail("step " + std::to_string(step) + " without a counted press of its letter");
    if (scene == SceneEnd && g.scene != SceneEnd && (g.step != 6 || !g.counted[VK_SPACE]))
        Fail("left the title without a counted SPACE at step 6");
    if (g.scene == SceneEnd && (scene != SceneEnd || step != 6)) Fail("came back from the end screen");
    if (scene == SceneTitle || (scene == SceneEnd && g.scene == SceneTitle)) {
        const int want = std::min(59 + kestravon_test::kBarWidths[step], 537);
        if (RightmostOrange() != want)
            Fail("step " + std::to_string(step) + " presented a bar ending at " + std::to_string(RightmostOrange()));
    }
    g.step = step;
    g.scene = scene;
}

void StartSequence() {
    g.random.seed(Seed());
    g.ticksLeft = 10 + static_cast<int>(g.random() % 60);
    g.log.str("");
    layer::testing::ReleaseAllKeys();
    g.down.fill(false);
    g.lastPoll.fill(0);
    std::memset(g_keyReleased, 0, sizeof g_keyReleased);
    g_scene = SceneStart;
    g.step = 0;
    g.scene = SceneStart;
    g.starting = true;
}

void OnTick(int tick) {
    if (tick == 1) {
        StartSequence();
        return;
    }
    if (g.starting) {
        g.starting = false;
        g.step = g_accessStep;
        g.scene = g_scene;
        if (g.step != 0 || g.scene != SceneTitle) Fail("the start scene did not lead to step 0");
    } else {
        Check();
        if (::testing::Test::HasFailure()) return;
        if (--g.ticksLeft == 0) {
            if (++g.index == g.sequences) {
                layer::testing::RequestClose();
                return;
            }
            StartSequence();
            return;
        }
    }
    g.counted.fill(false);
    g.log << "\n   ";
    Shake(static_cast<int>(g.random() % 40));
}

TEST(KeyStorm, StepSceneAndFrameStayTrueToTheKeys) {
    if (const char* seeds = std::getenv("KESTRAVON_STORM_SEEDS")) {
        char* dash = nullptr;
        const unsigned long first = std::strtoul(seeds, &dash, 10);
        const unsigned long last = *dash == '-' ? std::strtoul(dash + 1, nullptr, 10) : 0;
        ASSERT_TRUE(first >= 1 && last >= first) << "KESTRAVON_STORM_SEEDS=" << seeds << " is not FIRST-LAST";
        g.firstSeed = static_cast<std::uint32_t>(first);
        g.sequences = static_cast<int>(last - first + 1);
    }
    EXPECT_EQ(kestravon_test::RunScenario([] {
                  layer::testing::OnTick(OnTick);
                  layer::testing::OnKeyPoll(OnPoll);
                  ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
                  layer::testing::RunProgram();
              }),
              0);
}

}  // namespace
