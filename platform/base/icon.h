// An icon's image, as the window area hands it to a backend (backend.h).
#pragma once

#include <cstdint>
#include <vector>

namespace layer {

// One size of an icon: pixels 0xAARRGGBB, not premultiplied, rows top-down.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

}  // namespace layer
