// Raster operations, the GDI calls: boxes, block copies and parallelogram
// copies into a device context's pixels; their pixel work is in kernels.cpp and
// parallelogram.cpp.
//
// Implements Rectangle, BitBlt and PlgBlt, and the class background's fill.
//
// Limits: Rectangle draws with the default mix mode (the pen and brush colours
// replace what was there). BitBlt does SRCCOPY only; parts of the source
// rectangle outside the source bitmap leave the destination as it was. Pixels
// are copied as they are, also between monochrome and colour bitmaps, whose
// monochrome pixels are already black or white.
//
// PlgBlt stretches the one way the platform does by default: each destination
// pixel whose centre lies in the parallelogram (on the images of the source
// rectangle's upper and left sides counts as in, on the other two as out) takes
// the source pixel that centre maps back into, and is left
// as it was when that pixel is outside the source bitmap or its mask pixel is
// black. A mask smaller than the source rectangle repeats. An empty or negative
// source size, or three points on one line, map nothing and fail without
// drawing; so does a mask that is not a monochrome bitmap. A parallelogram that
// is the source rectangle moved is copied row by row, as BitBlt does.
//
// Boxes and copies from another bitmap into a bitmap go through the bitmap's
// deferred list (deferred.h), which does them at once, later or, in a frame
// repeat, not at all; anything else is drawn at once. A BitBlt from a bitmap
// onto the window is how a frame is shown; CONVENTIONS.md walks it to the
// screen ("A frame, from the game's BitBlt to the screen"). The texts on the
// target (runs.h) follow each write: a box or a turned copy removes those it
// covers, a block copy brings its source's along.
#include "raster.h"

#include "changes.h"
#include "deferred.h"
#include "kernels.h"
#include "objects.h"
#include "parallelogram.h"
#include "runs.h"
#include "seams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>


namespace layer {
namespace {

// Device coordinates are 28-bit signed numbers; keeping the points within them
// also keeps the mapping's integer arithmetic exact.
constexpr LONG kMaxCoordinate = (LONG{1} << 27) - 1;

// A block copy between two device contexts. A copy from another bitmap into a
// bitmap goes through the target's deferred list; any other one is done at once.
void Copy(const DcData& dst, const DcData& src, const PixelView& to, const PixelView& from, int x, int y,
          int width, int height, int srcX, int srcY) {
    deferred::ListedBitmap* source = src.window ? nullptr : FindListed(src.bitmap);
    if (source) deferred::Settle(*source);
    const Move move = MoveOf(to, from, source ? &source->data : nullptr, x, y, width, height, srcX, srcY);
    const runs::Runs& texts = source ? source->runs : runs::OnWindow();
    if (dst.window) {
        CopyOntoWindow(dst.window, move);
        runs::Carry(runs::OnWindow(), texts, move.box, move.dx, move.dy);
        return;
    }
    deferred::ListedBitmap& target = *FindListed(dst.bitmap);
    if (!source || source == &target) {
        deferred::StopListing(target);
        CopyIntoBitmap(move, target.data);
        runs::Carry(target.runs, texts, move.box, move.dx, move.dy);
        return;
    }
    deferred::Call call;
    call.kind = deferred::Call::Kind::Copy;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    call.srcX = srcX;
    call.srcY = srcY;
    call.source = source;
    call.serial = source->data.serial;
    call.version = changes::LatestChange(source->data);
    deferred::Draw(target, call);
}

}  // namespace

void FillWithBrush(HDC dc, const Box& box, HBRUSH brush) {
    const DcData* data = FindDc(dc);
    const BrushData* fill = FindBrush(brush);
    if (!data || !fill || fill->hollow) return;
    const PixelView view = DcTarget(*data);
    if (!view.pixels) return;
    const Box touched = Intersect(box, Bounds(view));
    if (data->window) {
        ShowDrawn(data->window, touched, FillBox(view, touched, fill->rgb, nullptr));
        runs::Cover(runs::OnWindow(), touched);
        return;
    }
    deferred::ListedBitmap& target = *FindListed(data->bitmap);
    deferred::StopListing(target);
    changes::MarkChanged(target.data, touched, FillBox(view, touched, fill->rgb, &target.data));
    runs::Cover(target.runs, touched);
}

}  // namespace layer

using namespace layer;

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    const DcData* data = FindDc(dc);
    if (!data) return FALSE;
    const PixelView view = DcTarget(*data);
    if (!view.pixels) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return TRUE;

    // The figure covers [left, right) x [top, bottom): the right and bottom
    // edges are left out. The pen draws its outermost ring, the brush the rest.
    deferred::Call call;
    call.kind = deferred::Call::Kind::Figure;
    Figure& figure = call.figure;
    figure.box = {left, top, right, bottom};
    if (const BrushData* brush = FindBrush(data->brush); brush && !brush->hollow) {
        figure.brush = true;
        figure.brushRgb = brush->rgb;
    }
    if (const PenData* pen = FindPen(data->pen)) {
        figure.pen = true;
        figure.penRgb = pen->rgb;
    }
    if (data->window) {
        const Box touched = Intersect(figure.box, Bounds(view));
        ShowDrawn(data->window, touched, FillFigure(view, figure, nullptr));
        deferred::CoverFigure(runs::OnWindow(), figure, touched);
    } else {
        deferred::Draw(*FindListed(data->bitmap), call);
    }
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop) {
    const DcData* dstDc = FindDc(dst);
    const DcData* srcDc = FindDc(src);
    if (rop != SRCCOPY || !dstDc || !srcDc) return FALSE;
    const PixelView to = DcTarget(*dstDc);
    const PixelView from = DcTarget(*srcDc);
    if (!to.pixels || !from.pixels) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;

    Copy(*dstDc, *srcDc, to, from, x, y, width, height, srcX, srcY);
    return TRUE;
}

BOOL WINAPI PlgBlt(HDC dst, const POINT* points, HDC src, int srcX, int srcY, int width,
                   int height, HBITMAP mask, int maskX, int maskY) {
    const DcData* dstDc = FindDc(dst);
    if (!dstDc || !points) return FALSE;
    if (seams::g_plgBlt) seams::g_plgBlt(points);
    const DcData* srcDc = FindDc(src);
    const PixelView to = DcTarget(*dstDc);
    const PixelView from = srcDc ? DcTarget(*srcDc) : PixelView{};
    if (!to.pixels || !from.pixels) return FALSE;
    deferred::ListedBitmap* maskBitmap = mask ? FindListed(mask) : nullptr;
    BitmapData* maskData = maskBitmap ? &maskBitmap->data : nullptr;
    if (mask && (!maskData || maskData->bitsPerPixel != 1)) return FALSE;
    if (width <= 0 || height <= 0) return FALSE;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(std::int64_t{points[i].x}) > kMaxCoordinate ||
            std::abs(std::int64_t{points[i].y}) > kMaxCoordinate) {
            return FALSE;
        }
    }

    const POINT& o = points[0];
    const Mapping m{o,
                    std::int64_t{points[1].x} - o.x, std::int64_t{points[1].y} - o.y,
                    std::int64_t{points[2].x} - o.x, std::int64_t{points[2].y} - o.y,
                    srcX, srcY, width, height, maskData, maskX, maskY};
    if (m.ax * m.by == m.ay * m.bx) return FALSE;

    if (!mask && m.ax == width && m.ay == 0 && m.bx == 0 && m.by == height) {
        Copy(*dstDc, *srcDc, to, from, o.x, o.y, width, height, srcX, srcY);
        return TRUE;
    }
    if (deferred::ListedBitmap* source = srcDc->window ? nullptr : FindListed(srcDc->bitmap)) {
        deferred::Settle(*source);
    }
    if (maskBitmap) deferred::Settle(*maskBitmap);
    deferred::ListedBitmap* target = dstDc->window ? nullptr : FindListed(dstDc->bitmap);
    if (target) deferred::StopListing(*target);
    // A turned copy within one bitmap reads from a snapshot, so that no pixel is
    // read after it has been written.
    std::vector<std::uint32_t> snapshot;
    PixelView source = from;
    if (from.pixels == to.pixels) {
        snapshot.resize(static_cast<std::size_t>(from.stride) * from.height);
        std::memcpy(snapshot.data(), from.pixels, snapshot.size() * 4);
        source.pixels = snapshot.data();
    }
    const Box written = CopyMapped(to, source, m);
    if (target) {
        changes::MarkChanged(target->data, written, written);
    } else {
        ShowDrawn(dstDc->window, written);
    }
    runs::Cover(target ? target->runs : runs::OnWindow(), written);
    return TRUE;
}
