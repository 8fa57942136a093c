// Pixels and boxes: the storage every drawing of the layer writes into.
//
// Pixels are 32-bit 0x00RRGGBB values, rows top-down: the layout of a 32-bit DIB
// and of an XRGB8888 window surface, so a present is a plain row copy. COLORREF
// values (0x00BBGGRR) are turned into it with Rgb().
#pragma once

#include "win32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace layer {

constexpr std::uint32_t Rgb(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// A rectangle of pixels owned elsewhere; stride is counted in pixels.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// A half-open rectangle [left, right) x [top, bottom) in some pixel grid.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
};

inline bool SameBox(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The smallest box holding both; an empty box adds nothing.
inline Box Union(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace layer
