// The parallelogram copy's pixel work (see parallelogram.h).
#include "parallelogram.h"

#include <algorithm>
#include <cstdint>

namespace layer {
namespace {

// Index into a repeating pattern of the given size.
int Wrap(std::int64_t at, int size) {
    if (at >= 0 && at < size) return static_cast<int>(at);
    const std::int64_t r = at % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

}  // namespace

// A pixel centre (X + 1/2, Y + 1/2) sits at origin + s * a + t * b. Doubling the
// centre keeps every quantity a whole number, and scaling s and t by twice the
// determinant removes the division, so the inside test is exact integer
// arithmetic: 0 <= s < 1 becomes 0 <= ns < range. The source column is then
// srcX + floor(ns * width / range), and likewise for rows.
Box CopyMapped(const PixelView to, const PixelView from, const Mapping m) {
    const std::int64_t det = m.ax * m.by - m.ay * m.bx;
    const std::int64_t sign = det < 0 ? -1 : 1;
    const std::int64_t range = 2 * sign * det;
    const std::int64_t sX = sign * m.by, sY = -sign * m.bx;
    const std::int64_t tX = -sign * m.ay, tY = sign * m.ax;

    const std::int64_t xs[] = {m.origin.x, m.origin.x + m.ax, m.origin.x + m.bx,
                               m.origin.x + m.ax + m.bx};
    const std::int64_t ys[] = {m.origin.y, m.origin.y + m.ay, m.origin.y + m.by,
                               m.origin.y + m.ay + m.by};
    const auto [xMin, xMax] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [yMin, yMax] = std::minmax_element(std::begin(ys), std::end(ys));
    const Box box{static_cast<int>(std::max<std::int64_t>(*xMin, 0)),
                  static_cast<int>(std::max<std::int64_t>(*yMin, 0)),
                  static_cast<int>(std::min<std::int64_t>(*xMax, to.width)),
                  static_cast<int>(std::min<std::int64_t>(*yMax, to.height))};
    if (box.Empty()) return {};

    const PixelView mask = m.mask ? m.mask->View() : PixelView{};
    const double scale = static_cast<double>(range);
    Box written{box.right, box.bottom, box.left, box.top};
    const std::int64_t cx0 = 2 * std::int64_t{box.left} + 1 - 2 * std::int64_t{m.origin.x};
    for (int y = box.top; y < box.bottom; ++y) {
        const std::int64_t cy = 2 * std::int64_t{y} + 1 - 2 * std::int64_t{m.origin.y};
        std::int64_t ns = sX * cx0 + sY * cy;
        std::int64_t nt = tX * cx0 + tY * cy;
        std::uint32_t* row = to.Row(y);
        int first = box.right, last = box.left - 1;
        for (int x = box.left; x < box.right; ++x, ns += 2 * sX, nt += 2 * tX) {
            if (ns < 0 || ns >= range || nt < 0 || nt >= range) continue;
            // One rounding, in the division, so a centre on a source pixel's edge
            // lands in the pixel after it.
            const int u = std::min(static_cast<int>(static_cast<double>(ns) * m.width / scale), m.width - 1);
            const int v = std::min(static_cast<int>(static_cast<double>(nt) * m.height / scale), m.height - 1);
            const std::int64_t sx = std::int64_t{m.srcX} + u;
            const std::int64_t sy = std::int64_t{m.srcY} + v;
            if (sx < 0 || sx >= from.width || sy < 0 || sy >= from.height) continue;
            if (m.mask && !mask.Row(Wrap(std::int64_t{m.maskY} + v, mask.height))
                               [Wrap(std::int64_t{m.maskX} + u, mask.width)]) {
                continue;
            }
            row[x] = from.Row(static_cast<int>(sy))[sx];
            first = std::min(first, x);
            last = x;
        }
        if (first <= last) {
            written = {std::min(written.left, first), std::min(written.top, y),
                       std::max(written.right, last + 1), y + 1};
        }
    }
    return written;
}

}  // namespace layer
