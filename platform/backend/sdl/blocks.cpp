// The client area's pixels as blocks of device pixels; see blocks.h.
#include "blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace layer::blocks {
namespace {

struct State {
    int scale = 1;
    int width = 0;  // the client area, in the game's pixels
    int height = 0;
    int deviceWidth = 0;
    int deviceHeight = 0;
    std::vector<std::uint32_t> pixels;  // the client area, when scale > 1
};

State s;

}  // namespace

void Fit(int scale, int deviceWidth, int deviceHeight) {
    s.scale = scale;
    s.deviceWidth = deviceWidth;
    s.deviceHeight = deviceHeight;
    s.width = deviceWidth / scale;
    s.height = deviceHeight / scale;
    if (scale > 1) {
        s.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    } else {
        s.pixels.clear();
    }
}

PixelView ClientPixels(const PixelView& device) {
    if (s.scale > 1) return {s.pixels.data(), s.width, s.height, s.width};
    return device;
}

Box ClientArea() { return {0, 0, s.width, s.height}; }

Box ToDevice(const Box& box) {
    const int k = s.scale;
    return {box.left * k, box.top * k, box.right == s.width ? s.deviceWidth : box.right * k,
            box.bottom == s.height ? s.deviceHeight : box.bottom * k};
}

Box FromDevice(const Box& area) {
    const Box device = Intersect(area, {0, 0, s.deviceWidth, s.deviceHeight});
    if (device.Empty()) return {};
    const int k = s.scale;
    return {std::min(device.left / k, s.width - 1), std::min(device.top / k, s.height - 1),
            std::min((device.right + k - 1) / k, s.width), std::min((device.bottom + k - 1) / k, s.height)};
}

int FromDevice(int position) { return position >= 0 ? position / s.scale : (position + 1) / s.scale - 1; }

// One row of blocks is made once and copied down.
void Enlarge(const Box& box, const PixelView& to) {
    if (s.scale == 1) return;
    const Box device = ToDevice(box);
    const int k = s.scale;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* from = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width;
        std::uint32_t* const first = to.Row(y * k);
        std::uint32_t* out = first + device.left;
        for (int x = box.left; x < box.right; ++x) out = std::fill_n(out, k, from[x]);
        std::fill(out, first + device.right, from[box.right - 1]);
        const int rowsEnd = y + 1 == s.height ? device.bottom : (y + 1) * k;
        for (int row = y * k + 1; row < rowsEnd; ++row) {
            std::copy(first + device.left, first + device.right, to.Row(row) + device.left);
        }
    }
}

}  // namespace layer::blocks
