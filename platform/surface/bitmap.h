// A bitmap's pixel store: its size, depth and pixels, and what the change
// tracking keeps of it (changes.h). The object table holds one for each bitmap
// (objects.h), with its deferred list beside it (deferred.h).
#pragma once

#include "changes.h"
#include "pixels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layer {

// The largest pixel storage the layer makes for one bitmap.
constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

struct BitmapData {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // the depth it was made or read with; pixels are always 32-bit
    std::vector<std::uint32_t> pixels;
    std::uint64_t serial = 0;  // set when it becomes an object
    changes::BitmapChanges tracking;  // kept by changes.cpp alone

    PixelView View() { return {pixels.data(), width, height, width}; }
};

}  // namespace layer
