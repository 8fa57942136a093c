// Copies of what the headless window showed, for comparing frames across ticks.
#pragma once

#include "headless.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravon_test {

// The client area's pixels, rows top-down, 0x00RRGGBB.
struct Frame {
    int width = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Frame&) const = default;
};

inline Frame Grab() {
    const layer::PixelView v = layer::testing::Screen();
    Frame f{v.width, {}};
    for (int y = 0; y < v.height; ++y) f.pixels.insert(f.pixels.end(), v.Row(y), v.Row(y) + v.width);
    return f;
}

}  // namespace kestravon_test
