// The frames of every title step and of the end screen, pixel for pixel against
// the reference pictures in tests/golden/. scripts/golden.sh makes those anew.
#include "frames.h"
#include "headless.h"
#include "layer_hooks.h"
#include "png_file.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

using kestravon_test::Frame;

// One picture: its file name in tests/golden/, and the key pressed once it is
// on the screen, which leads to the next.
struct Shot {
    const char* name;
    int keyAfter;
};

constexpr Shot kShots[] = {
    {"step0", 'T'}, {"step1", 'O'}, {"step2", 'M'}, {"step3", 'B'},
    {"step4", 'L'}, {"step5", 'O'}, {"step6", VK_SPACE}, {"end", 0},
};

// Writes what was shown, and a picture of the reference dimmed to grey with every
// differing pixel in magenta, into the build's golden/ folder.
std::string WriteDifference(const char* name, const Frame& shown, const Frame& reference) {
    mkdir(KESTRAVON_GOLDEN_OUT, 0755);
    const std::string base = std::string(KESTRAVON_GOLDEN_OUT) + "/" + name;
    Frame diff = shown;
    for (std::size_t i = 0; i < diff.pixels.size(); ++i) {
        const std::uint32_t r = i < reference.pixels.size() ? reference.pixels[i] : 0;
        if (reference.width == shown.width && r == shown.pixels[i]) {
            const std::uint32_t grey = (((r >> 16) & 0xFF) + ((r >> 8) & 0xFF) + (r & 0xFF)) / 9;
            diff.pixels[i] = grey << 16 | grey << 8 | grey;
        } else {
            diff.pixels[i] = 0xFF00FF;
        }
    }
    std::string error;
    if (!kestravon_test::WritePng(base + ".shown.png", shown, &error) ||
        !kestravon_test::WritePng(base + ".diff.png", diff, &error)) {
        return "(could not write the pictures: " + error + ")";
    }
    return base + ".shown.png and " + base + ".diff.png";
}

void Compare(const Shot& shot, const Frame& shown) {
    const std::string path = std::string(KESTRAVON_GOLDEN_DIR) + "/" + shot.name + ".png";
    std::string error;
    if (std::getenv("KESTRAVON_GOLDEN_WRITE")) {
        EXPECT_TRUE(kestravon_test::WritePng(path, shown, &error)) << path << ": " << error;
        return;
    }
    const Frame reference = kestravon_test::ReadPng(path, &error);
    if (reference.width == 0) {
        ADD_FAILURE() << path << ": " << error << "; scripts/golden.sh makes the references";
        return;
    }
    if (reference == shown) return;
    int differing = 0;
    int left = shown.width, top = 1 << 30, right = -1, bottom = -1;
    const int height = static_cast<int>(shown.pixels.size() / shown.width);
    if (reference.width == shown.width && reference.pixels.size() == shown.pixels.size()) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                if (shown.At(x, y) == reference.At(x, y)) continue;
                ++differing;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        ADD_FAILURE() << shot.name << ": " << differing << " pixels differ from " << path << ", within x " << left
                      << ".." << right << ", y " << top << ".." << bottom << "; see "
                      << WriteDifference(shot.name, shown, reference);
    } else {
        ADD_FAILURE() << shot.name << ": " << shown.width << " by " << height << ", the reference " << reference.width
                      << " by " << reference.pixels.size() / reference.width << "; see "
                      << WriteDifference(shot.name, shown, reference);
    }
}

// Tick 2 draws the first title frame; from tick 3 on, every other tick shows
// the next picture and presses the key that leads on from it, and the ticks
// between release it.
void PlayThroughTheShots() {
    layer::testing::OnTick([](int tick) {
        if (tick < 3) return;
        if (tick % 2 == 0) {
            layer::testing::ReleaseAllKeys();
            return;
        }
        const std::size_t index = static_cast<std::size_t>(tick - 3) / 2;
        if (index >= std::size(kShots)) {
            ADD_FAILURE() << "tick " << tick << ": the window stayed open after the end screen";
            layer::testing::RequestClose();
            return;
        }
        const Shot& shot = kShots[index];
        Compare(shot, kestravon_test::Grab());
        if (shot.keyAfter) layer::testing::PressKey(shot.keyAfter);
        else layer::testing::RequestClose();
    });
    ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
    layer::testing::RunProgram();
}

TEST(GoldenFrames, EachTitleStepAndTheEndScreen) {
    EXPECT_EQ(kestravon_test::RunScenario(PlayThroughTheShots), 0);
}

}  // namespace
