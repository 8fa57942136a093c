// The change tracking and the deferred drawing lists change nothing that is
// drawn: random key scripts run through the whole game twice, with the tracking
// (and so the lists) off and on, and every presented frame must be the same. A frame is
// what the screen shows, built up present by present from the part each present
// says changed, as the real window gets it; so a change the tracking misses, in
// the back buffer or on the way to the screen, or a frame skipped that should
// have been drawn, shows as a frame that differs.
//
// Besides the game in its pictures' folder, the scripts run it without its
// pictures (the texts then blend onto themselves each frame), on the end screen
// after typing the code, with a new font made between otherwise equal frames,
// and with the background picture drawn into between frames.
//
// A failing script prints its seed; KESTRAVON_TRACKING_SEED=N runs that one only.
#include "app/surfaces.h"
#include "gfx/primitives.h"
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kestravon_test::RunScenario;

constexpr std::array<int, 9> kKeys = {'T', 'O', 'M', 'B', 'L', 'X', 'Q', VK_SPACE, 'A'};
// The access code and SPACE, each held for one tick and released for the next.
constexpr std::array<int, 7> kCodeThenSpace = {'T', 'O', 'M', 'B', 'L', 'O', VK_SPACE};

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

// What a script does besides its random keys, and where the game runs.
struct Variant {
    int scripts;
    bool pictures = true;       // started in its pictures' folder, else in an empty one
    bool typesCode = false;     // types the code and SPACE first, reaching the end screen
    bool makesFonts = false;    // now and then makes a new font before a tick
    bool drawsPicture = false;  // now and then draws a box into the background picture before a tick
};

// The screen as presents build it, and a digest of it after each present.
struct Watch {
    std::vector<std::uint32_t> screen;
    std::vector<std::uint64_t> digests;
    std::mt19937 random;
    int ticks = 0;
    int fd = -1;  // where the child leaves its digests
    Variant variant{0};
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

void DrawIntoPicture() {
    const LOGBRUSH b{BS_SOLID, static_cast<COLORREF>(g.random() & 0xFFFFFF), 0};
    HBRUSH brush = CreateBrushIndirect(&b);
    HGDIOBJ previous = SelectObject(g_backgroundSurface.dc, brush);
    const int x = static_cast<int>(g.random() % 1000), y = static_cast<int>(g.random() % 600);
    Rectangle(g_backgroundSurface.dc, x, y, x + 1 + static_cast<int>(g.random() % 200),
              y + 1 + static_cast<int>(g.random() % 100));
    DeleteObject(SelectObject(g_backgroundSurface.dc, previous));
}

// Before each tick, each key changes with a chance that the script picks anew
// every few ticks; the script closes the window after its last tick.
void Tick(int tick) {
    if (tick > g.ticks) {
        layer::testing::RequestClose();
        return;
    }
    const int typed = tick / 2 - 1;  // from tick 2, when the title first runs
    if (g.variant.typesCode && typed < static_cast<int>(kCodeThenSpace.size())) {
        if (tick % 2 == 0) layer::testing::PressKey(kCodeThenSpace[typed]);
        else layer::testing::ReleaseAllKeys();
        return;
    }
    const int percent = static_cast<int>(g.random() % 50);
    for (int key : kKeys) {
        if (static_cast<int>(g.random() % 100) >= percent) continue;
        if (g.random() % 2) layer::testing::PressKey(key);
        else layer::testing::ReleaseKey(key);
    }
    if (g.variant.makesFonts && g.random() % 4 == 0) MakeFont(kFace, 20 + static_cast<int>(g.random() % 40));
    if (g.variant.drawsPicture && tick > 2 && g.random() % 4 == 0) DrawIntoPicture();
}

// Runs the script of seed with the tracking on or off in folder; the child
// writes the digests of its frames to fd, from its start.
int RunScript(const Variant& variant, const std::string& folder, std::uint32_t seed, bool tracking, int fd) {
    return RunScenario([&] {
        g.variant = variant;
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
        ASSERT_EQ(chdir(folder.c_str()), 0);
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

void ExpectEveryFrameTheSame(const Variant& variant) {
    std::string folder = KESTRAVON_ASSETS_DIR;
    if (!variant.pictures) {
        folder = (std::filesystem::temp_directory_path() / "kestravon-tracking-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
    }
    std::uint32_t first = 1;
    int scripts = variant.scripts;
    if (const char* seed = std::getenv("KESTRAVON_TRACKING_SEED")) {
        first = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
        scripts = 1;
    }
    for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(scripts); ++seed) {
        std::vector<std::uint64_t> frames[2];
        for (const bool tracking : {false, true}) {
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(RunScript(variant, folder, seed, tracking, fileno(file)), 0) << "seed " << seed;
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
    if (!variant.pictures) std::filesystem::remove(folder);
}

TEST(ChangeTracking, EveryPresentedFrameIsTheSameAsWithoutIt) { ExpectEveryFrameTheSame({16}); }

TEST(ChangeTracking, WithoutItsPicturesTheTextsAccumulateAsWithoutIt) {
    ExpectEveryFrameTheSame({8, false});
}

TEST(ChangeTracking, TheEndScreenWithNewFontsIsTheSameAsWithoutIt) {
    Variant variant{8};
    variant.typesCode = true;
    variant.makesFonts = true;
    ExpectEveryFrameTheSame(variant);
}

TEST(ChangeTracking, APictureDrawnIntoBetweenFramesShowsAsWithoutIt) {
    Variant variant{8};
    variant.drawsPicture = true;
    ExpectEveryFrameTheSame(variant);
}

TEST(ChangeTracking, WithoutItsPicturesAndWithNewFontsTheEndScreenIsTheSameAsWithoutIt) {
    Variant variant{8, false, true, true};
    ExpectEveryFrameTheSame(variant);
}

}  // namespace
