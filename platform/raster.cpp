// Raster operations: boxes and block copies into a device context's pixels.
//
// Implements Rectangle and BitBlt.
//
// Limits: Rectangle draws with the default mix mode (the pen and brush colours
// replace what was there). BitBlt does SRCCOPY only; parts of the source
// rectangle outside the source bitmap leave the destination as it was. Pixels
// are copied as they are, also between monochrome and colour bitmaps, whose
// monochrome pixels are already black or white.
#include "layer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace layer {
namespace {

Box Bounds(const PixelView& view) { return {0, 0, view.width, view.height}; }

void Fill(const PixelView& view, const Box& box, std::uint32_t rgb) {
    const Box clipped = Intersect(box, Bounds(view));
    if (clipped.Empty()) return;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        std::fill(view.Row(y) + clipped.left, view.Row(y) + clipped.right, rgb);
    }
}

}  // namespace
}  // namespace layer

using namespace layer;

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DcData* data = FindDc(dc);
    const PixelView view = DcTarget(dc);
    if (!data || !view.pixels) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return TRUE;

    // The figure covers [left, right) x [top, bottom): the right and bottom
    // edges are left out. The pen draws its outermost ring, the brush the rest.
    const BrushData* brush = FindBrush(data->brush);
    if (brush && !brush->hollow) Fill(view, {left + 1, top + 1, right - 1, bottom - 1}, brush->rgb);
    if (const PenData* pen = FindPen(data->pen)) {
        Fill(view, {left, top, right, top + 1}, pen->rgb);
        Fill(view, {left, bottom - 1, right, bottom}, pen->rgb);
        Fill(view, {left, top, left + 1, bottom}, pen->rgb);
        Fill(view, {right - 1, top, right, bottom}, pen->rgb);
    }
    DcTouched(dc, Intersect({left, top, right, bottom}, Bounds(view)));
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop) {
    if (rop != SRCCOPY || !FindDc(dst) || !FindDc(src)) return FALSE;
    const PixelView to = DcTarget(dst);
    const PixelView from = DcTarget(src);
    if (!to.pixels || !from.pixels) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;

    // Clip in destination coordinates, against both bitmaps at once.
    const Box wanted{x, y, x + width, y + height};
    const Box sourceThere{x - srcX, y - srcY, x - srcX + from.width, y - srcY + from.height};
    const Box box = Intersect(Intersect(wanted, sourceThere), Bounds(to));
    if (box.Empty()) return TRUE;
    const std::size_t rowBytes = static_cast<std::size_t>(box.right - box.left) * 4;
    const bool bottomUp = to.pixels == from.pixels && y > srcY;
    for (int i = 0; i < box.bottom - box.top; ++i) {
        const int row = bottomUp ? box.bottom - 1 - i : box.top + i;
        std::memmove(to.Row(row) + box.left, from.Row(row - y + srcY) + (box.left - x + srcX),
                     rowBytes);
    }
    DcTouched(dst, box);
    return TRUE;
}
