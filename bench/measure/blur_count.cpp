// The share of a frame's pixels that a compositor shows blurred, for
// scripts/measure_wayland.sh: REFERENCE is the frame as the game draws it,
// SHOT the screenshot of the window's client area, shown SCALE times as large
// (whole or fractional). A device pixel of the shot shows a reference pixel
// sharply when it has the colour of one of the reference pixels nearest to
// where it samples the frame (its centre over SCALE, less or more half a
// pixel: any phase of a nearest-neighbour enlargement); a reference pixel is
// blurred when a device pixel whose centre lies in it does not. Pixels of the
// frame that reach past the shot are not counted.
//
//   blur_count REFERENCE SHOT SCALE
//
// Prints the percentage of the frame's pixels that are blurred, with two
// decimals; exits 2 when a file cannot be read or the scale is not positive.
#include "ppm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The reference pixels nearest to where device pixel d samples the frame: the
// one its centre lies in and the neighbour on the side it lies nearer to.
void Nearest(int d, double scale, int size, int& first, int& second) {
    const double at = (d + 0.5) / scale;
    first = std::min(static_cast<int>(at), size - 1);
    second = std::clamp(at - first < 0.5 ? first - 1 : first + 1, 0, size - 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: blur_count REFERENCE SHOT SCALE\n");
        return 2;
    }
    ppm::Image reference, shot;
    const double scale = std::atof(argv[3]);
    if (!ppm::ReadPpm(argv[1], reference) || !ppm::ReadPpm(argv[2], shot) || !(scale > 0)) return 2;
    // The frame's pixels wholly in the shot, and which of them are blurred.
    const int width = std::min(reference.width, static_cast<int>(shot.width / scale));
    const int height = std::min(reference.height, static_cast<int>(shot.height / scale));
    std::vector<bool> blurred(static_cast<std::size_t>(width) * height, false);
    const int deviceWidth = static_cast<int>(width * scale);
    const int deviceHeight = static_cast<int>(height * scale);
    for (int y = 0; y < deviceHeight; ++y) {
        int y0 = 0, y1 = 0;
        Nearest(y, scale, reference.height, y0, y1);
        if (y0 >= height) continue;
        for (int x = 0; x < deviceWidth; ++x) {
            int x0 = 0, x1 = 0;
            Nearest(x, scale, reference.width, x0, x1);
            if (x0 >= width) continue;
            const ppm::Rgb c = shot.At(x, y);
            const bool sharp = c == reference.At(x0, y0) || c == reference.At(x1, y0) || c == reference.At(x0, y1) ||
                               c == reference.At(x1, y1);
            if (!sharp) blurred[static_cast<std::size_t>(y0) * width + x0] = true;
        }
    }
    long count = 0;
    for (const bool b : blurred) count += b;
    std::printf("%.2f\n", blurred.empty() ? 0.0 : 100.0 * count / static_cast<double>(blurred.size()));
    return 0;
}
