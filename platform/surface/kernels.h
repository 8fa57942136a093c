// The pixel kernels of boxes and block copies, under both the GDI calls and
// the deferred drawing lists (kernels.cpp); each reports what it wrote to
// the change tracking, and what reached the window is presented.
#pragma once

#include "bitmap.h"
#include "pixels.h"

#include <cstdint>

namespace layer {

Box Bounds(const PixelView& view);

// Reports a drawing onto window, the pixels written and the part of them that
// changed, to the change tracking, and presents what is to be shown of it.
void ShowDrawn(HWND window, const Box& touched, const Box& changed);
inline void ShowDrawn(HWND window, const Box& touched) { ShowDrawn(window, touched, touched); }

// A block copy: where it goes and comes from, the source bitmap (null when the
// source is the window), the offset and the destination pixels it covers.
struct Move {
    const PixelView& to;
    const PixelView& from;
    const BitmapData* source;
    std::int64_t dx, dy;
    Box box;
};

// The copy of the width by height rectangle at (srcX, srcY) of from, of source
// (null for the window), to (x, y) of to.
Move MoveOf(const PixelView& to, const PixelView& from, const BitmapData* source, int x, int y, int width,
            int height, int srcX, int srcY);

// A copy from a bitmap onto the window. The rows are copied into the window's
// pixels, comparing only the tiles drawn since the last like copy, and the part
// that changed is presented.
void CopyOntoWindow(HWND window, const Move& m);
// A copy into a bitmap, which stamps the rows it changed itself unless it
// copies within the bitmap.
void CopyIntoBitmap(const Move& m, BitmapData& target);

// A box as Rectangle draws it: [left, right) x [top, bottom), the pen's
// outermost ring and the brush's inside.
struct Figure {
    Box box;
    bool pen = false;    // drawn with a pen, of penRgb
    bool brush = false;  // filled with a brush, of brushRgb
    std::uint32_t penRgb = 0;
    std::uint32_t brushRgb = 0;
};

// The parts of a figure with their colours: the brush's box inside the pen's
// outermost ring, then the ring's four edges. They do not overlap in different
// colours, so each holds its colour once all are drawn. Returns their number.
struct Part {
    Box box;
    std::uint32_t rgb;
};
int PartsOf(const Figure& figure, Part (&parts)[5]);

// Draws figure into view, of target when it is a bitmap's; returns what changed.
Box FillFigure(const PixelView& view, const Figure& figure, const BitmapData* target);
// Fills box (clipped to view) with rgb, likewise.
Box FillBox(const PixelView& view, const Box& box, std::uint32_t rgb, const BitmapData* target);

// Draws figure into target and reports it, with the fills it is made of;
// returns the pixels it touched.
Box DrawFigureInto(BitmapData& target, const Figure& figure);

}  // namespace layer
