// The change tracking changes nothing that is drawn: random key scripts run
// through the whole game twice, with the tracking off and on, and every
// presented frame must be the same. A frame is what the screen shows, built up
// present by present from the part each present says changed, as the real
// window gets it; so a change the tracking misses, in the back buffer or on the
// way to the screen, shows as a frame that differs.
//
// A failing script prints its seed; KESTRAVON_TRACKING_SEED=N runs that one only.
#include "headless.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kestravon_test::RunScenario;

constexpr int kScripts = 16;
constexpr std::array<int, 9> kKeys = {'T', 'O', 'M', 'B', 'L', 'X', 'Q', VK_SPACE, 'A'};

// The screen as presents build it, and a digest of it after each present.
struct Watch {
    std::vector<std::uint32_t> screen;
    std::vector<std::uint64_t> digests;
    std::mt19937 random;
    int ticks = 0;
    int fd = -1;  // where the child leaves its digests
};

Watch g;

void Presented(const layer::Box& changed) {
    const layer::PixelView window = layer::testing::Screen();
    g.screen.resize(static_cast<std::size_t>(window.width) * window.height);
    for (int y = changed.top; y < changed.bottom; ++y) {
        std::copy(window.Row(y) + changed.left, window.Row(y) + changed.right,
                  g.screen.data() + static_cast<std::ptrdiff_t>(y) * window.width + changed.left);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(g.screen.data()), g.screen.size() * 4);
    g.digests.push_back(std::hash<std::string_view>{}(bytes));
}

// Before each tick, each key changes with a chance that the script picks anew
// every few ticks; the script closes the window after its last tick.
void Tick(int tick) {
    if (tick > g.ticks) {
        layer::testing::RequestClose();
        return;
    }
    const int percent = static_cast<int>(g.random() % 50);
    for (int key : kKeys) {
        if (static_cast<int>(g.random() % 100) >= percent) continue;
        if (g.random() % 2) layer::testing::PressKey(key);
        else layer::testing::ReleaseKey(key);
    }
}

// Runs the script of seed with the tracking on or off; the child writes the
// digests of its frames to fd, from its start.
int RunScript(std::uint32_t seed, bool tracking, int fd) {
    return RunScenario([&] {
        g.random.seed(seed);
        g.ticks = 30 + static_cast<int>(g.random() % 120);
        layer::testing::TrackChanges(tracking);
        layer::testing::OnPresent(Presented);
        layer::testing::OnTick(Tick);
        kestravon_test::AfterWinMain([] {
            const std::size_t size = g.digests.size() * sizeof(std::uint64_t);
            const std::uint64_t count = g.digests.size();
            if (pwrite(g.fd, &count, sizeof count, 0) != sizeof count ||
                pwrite(g.fd, g.digests.data(), size, sizeof count) != static_cast<ssize_t>(size)) {
                std::_Exit(kestravon_test::kChildFailed);
            }
        });
        g.fd = fd;
        ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
        layer::testing::RunProgram();
    });
}

std::vector<std::uint64_t> Digests(int fd) {
    std::uint64_t count = 0;
    if (pread(fd, &count, sizeof count, 0) != sizeof count) return {};
    std::vector<std::uint64_t> digests(count);
    const auto size = static_cast<ssize_t>(count * sizeof(std::uint64_t));
    if (pread(fd, digests.data(), static_cast<std::size_t>(size), sizeof count) != size) return {};
    return digests;
}

TEST(ChangeTracking, EveryPresentedFrameIsTheSameAsWithoutIt) {
    std::uint32_t first = 1;
    int scripts = kScripts;
    if (const char* seed = std::getenv("KESTRAVON_TRACKING_SEED")) {
        first = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
        scripts = 1;
    }
    for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(scripts); ++seed) {
        std::vector<std::uint64_t> frames[2];
        for (const bool tracking : {false, true}) {
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(RunScript(seed, tracking, fileno(file)), 0) << "seed " << seed;
            frames[tracking] = Digests(fileno(file));
            std::fclose(file);
        }
        ASSERT_FALSE(frames[0].empty()) << "seed " << seed << " presented nothing";
        ASSERT_EQ(frames[1].size(), frames[0].size()) << "presents with and without the tracking, seed " << seed;
        for (std::size_t i = 0; i < frames[0].size(); ++i) {
            ASSERT_EQ(frames[1][i], frames[0][i])
                << "present " << i + 1 << " of " << frames[0].size() << " differs, seed " << seed
                << " (replay with KESTRAVON_TRACKING_SEED=" << seed << ")";
        }
    }
}

}  // namespace
