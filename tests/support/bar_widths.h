// The widths of the title screen's orange bar fill, which several tests expect.
#pragma once

namespace kestravon_test {

// The fill's width in pixels from the bar's left edge (x 60) after 0 to 6
// accepted letters; the fill is clipped to the bar's inside, which ends at x 538.
constexpr int kBarWidths[7] = {5, 77, 158, 235, 317, 398, 480};

}  // namespace kestravon_test
