// Raster operations: boxes, block copies and parallelogram copies into a device
// context's pixels.
//
// Implements Rectangle, BitBlt and PlgBlt.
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
// Fills and copies between two bitmaps write only the blocks of pixels that do
// not already hold the new values, and report the part that changed, so that
// redrawing an unchanged frame writes nearly nothing and puts nothing on the
// screen. A fill or copy that repeats one the change tracking recorded (see
// changes.h) compares only the tiles drawn into since on either side.
//
// Boxes and copies from another bitmap into a bitmap go through the journal
// (journal.h), which does them at once, later or, in a frame that repeats the
// last one, not at all; DoFigure() and DoCopy() are their pixel work.
//
// A BitBlt from a bitmap onto the window is how a frame is shown:
// CopyOntoWindow() copies the rows, reports the part that changed and presents
// it.
#include "changes.h"
#include "journal.h"
#include "objects.h"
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

// Pixels compared at a time: a whole block is tested before any of it is
// written, a fixed count that the compiler turns into a few vector operations.
constexpr int kBlock = 16;

Box Bounds(const PixelView& view) { return {0, 0, view.width, view.height}; }

// Columns [first, last) of a row that a write changed.
struct Span {
    int first;
    int last;

    void Add(int from, int to) { *this = {std::min(first, from), to}; }
};

bool BlockDiffers(const std::uint32_t* a, const std::uint32_t* b) {
    std::uint32_t bits = 0;
    for (int k = 0; k < kBlock; ++k) bits |= a[k] ^ b[k];
    return bits != 0;
}

// Makes to[0, count) equal to from[0, count), which must not overlap it, writing
// only the blocks that differ; returns the columns written. Equal rows, the
// common case, cost one library compare.
Span CopyChanged(std::uint32_t* to, const std::uint32_t* from, int count) {
    Span span{count, 0};
    if (std::memcmp(to, from, static_cast<std::size_t>(count) * 4) == 0) return span;
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        if (!BlockDiffers(to + i, from + i)) continue;
        std::memcpy(to + i, from + i, kBlock * 4);
        span.Add(i, i + kBlock);
    }
    const std::size_t tail = static_cast<std::size_t>(count - i) * 4;
    if (tail && std::memcmp(to + i, from + i, tail) != 0) {
        std::memcpy(to + i, from + i, tail);
        span.Add(i, count);
    }
    return span;
}

// Sets to[0, count) to rgb, writing only the blocks that hold something else.
Span FillChanged(std::uint32_t* to, std::uint32_t rgb, int count) {
    std::uint32_t block[kBlock];
    std::fill(std::begin(block), std::end(block), rgb);
    Span span{count, 0};
    for (int i = 0; i < count; i += kBlock) {
        const int n = std::min(kBlock, count - i);
        const bool differs = n == kBlock ? BlockDiffers(to + i, block)
                                         : std::memcmp(to + i, block, static_cast<std::size_t>(n) * 4) != 0;
        if (!differs) continue;
        std::fill(to + i, to + i + n, rgb);
        span.Add(i, i + n);
    }
    return span;
}

// Notes the row's written columns, offset by left, in changed.
void NoteRow(Box& changed, const Span& span, int left, int y) {
    if (span.first < span.last) changed = Union(changed, {left + span.first, y, left + span.last, y + 1});
}

// Returns the pixels that changed. A fill that repeats one of the target's
// recorded fills looks only at the tiles drawn into since; a new one compares
// the rows after the first with the first, which then holds the colour
// throughout.
Box Fill(const PixelView& view, const Box& box, std::uint32_t rgb, const BitmapData* target) {
    const Box clipped = Intersect(box, Bounds(view));
    Box changed;
    if (clipped.Empty()) return changed;
    const changes::Repeat repeat = changes::PlanFill(target, clipped, rgb);
    const std::uint32_t* filled = nullptr;
    changes::ForEachStale(repeat, clipped, [&](int y, int left, int right) {
        std::uint32_t* row = view.Row(y) + left;
        if (repeat.clock) {
            NoteRow(changed, FillChanged(row, rgb, right - left), left, y);
            return;
        }
        NoteRow(changed, filled ? CopyChanged(row, filled, right - left) : FillChanged(row, rgb, right - left),
                left, y);
        filled = row;
    });
    return changed;
}

// What a copy wrote into its destination, and the part of that which changed.
struct Written {
    Box touched;
    Box changed;
};

// The destination pixels of a copy of the width by height rectangle at (srcX,
// srcY) of from to (x, y) of to, clipped against both bitmaps at once. Every
// edge is found in 64 bits, where no offset or sum of int arguments overflows,
// and narrowed only once the box is known to lie inside to.
Box MovedBox(const PixelView& to, const PixelView& from, int x, int y, int width, int height,
             int srcX, int srcY) {
    const std::int64_t dx = std::int64_t{x} - srcX, dy = std::int64_t{y} - srcY;
    const std::int64_t left = std::max({std::int64_t{x}, dx, std::int64_t{0}});
    const std::int64_t top = std::max({std::int64_t{y}, dy, std::int64_t{0}});
    const std::int64_t right = std::min({std::int64_t{x} + width, dx + from.width, std::int64_t{to.width}});
    const std::int64_t bottom = std::min({std::int64_t{y} + height, dy + from.height, std::int64_t{to.height}});
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

// Copies from into the box of to, which MovedBox gave for the offset (dx, dy),
// looking only at what the repeat leaves stale. A target bitmap has its changes
// stamped row by row, which keeps them as small as they are.
Written CopyRows(const PixelView& to, const PixelView& from, const Box& box, std::int64_t dx,
                 std::int64_t dy, const changes::Repeat& repeat, BitmapData* target) {
    if (box.Empty()) return {};
    const int rowPixels = box.right - box.left;
    const auto source = [&](int row) { return from.Row(static_cast<int>(row - dy)) + (box.left - dx); };
    if (to.pixels != from.pixels) {
        Box changed;
        const std::uint64_t stamp = target ? changes::NextStamp() : 0;
        changes::ForEachStale(repeat, box, [&](int row, int left, int right) {
            const int at = left - box.left;
            const Span span = CopyChanged(to.Row(row) + left, source(row) + at, right - left);
            if (span.first >= span.last) return;
            NoteRow(changed, span, left, row);
            if (target) changes::StampRow(*target, row, left + span.first, left + span.last, stamp);
        });
        return {box, changed};
    }
    // Rows move bottom-up when a copy within one bitmap goes down, so none is
    // overwritten before it is read.
    const bool bottomUp = dy > 0;
    for (int i = 0; i < box.bottom - box.top; ++i) {
        const int row = bottomUp ? box.bottom - 1 - i : box.top + i;
        std::memmove(to.Row(row) + box.left, source(row), static_cast<std::size_t>(rowPixels) * 4);
    }
    return {box, box};
}

// A block copy: where it goes and comes from, the source bitmap (null when the
// source is the window), the offset and the destination pixels it covers.
struct Move {
    const PixelView& to;
    const PixelView& from;
    const BitmapData* source;
    std::int64_t dx, dy;
    Box box;
};

Move MoveOf(const PixelView& to, const PixelView& from, const BitmapData* source, int x, int y, int width,
            int height, int srcX, int srcY) {
    return {to, from, source, std::int64_t{x} - srcX, std::int64_t{y} - srcY,
            MovedBox(to, from, x, y, width, height, srcX, srcY)};
}

// A copy from a bitmap onto the window. The rows are copied into the window's
// pixels, comparing only the tiles drawn since the last like copy, and the part
// that changed is presented.
void CopyOntoWindow(const DcData& dst, const Move& m) {
    const changes::CopyPlan plan = changes::PlanCopy(m.source, nullptr, dst.window, m.dx, m.dy, m.box);
    const Written written = CopyRows(m.to, m.from, m.box, m.dx, m.dy, plan.repeat, nullptr);
    Drawn(dst, written.touched, written.changed);
    changes::RecordCopy(plan);
}

// A copy into a bitmap, which stamps the rows it changed itself unless it
// copies within the bitmap.
void CopyIntoBitmap(const Move& m, BitmapData& target) {
    const changes::CopyPlan plan = changes::PlanCopy(m.source, &target, nullptr, m.dx, m.dy, m.box);
    BitmapData* stamped = m.to.pixels != m.from.pixels ? &target : nullptr;
    const Written written = CopyRows(m.to, m.from, m.box, m.dx, m.dy, plan.repeat, stamped);
    changes::Reported(target, written.touched, stamped ? Box{} : written.changed);
    changes::RecordCopy(plan);
}

// A block copy between two device contexts. A copy from another bitmap into a
// bitmap goes through the journal; any other one is done at once.
void Copy(const DcData& dst, const DcData& src, const PixelView& to, const PixelView& from, int x, int y,
          int width, int height, int srcX, int srcY) {
    BitmapData* source = src.window ? nullptr : FindBitmap(src.bitmap);
    if (source) journal::Settle(*source);
    const Move move = MoveOf(to, from, source, x, y, width, height, srcX, srcY);
    if (dst.window) {
        CopyOntoWindow(dst, move);
        return;
    }
    BitmapData& target = *FindBitmap(dst.bitmap);
    if (!source || source == &target) {
        journal::Unrecorded(target);
        CopyIntoBitmap(move, target);
        return;
    }
    journal::Call call;
    call.kind = journal::Call::Kind::Copy;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    call.srcX = srcX;
    call.srcY = srcY;
    call.source = src.bitmap;
    call.serial = source->serial;
    call.version = changes::LatestChange(*source);
    journal::Draw(dst.bitmap, target, call);
}

// The parts of a figure with their colours: the brush's box inside the pen's
// outermost ring, then the ring's four edges. They do not overlap in different
// colours, so each holds its colour once all are drawn.
struct Part {
    Box box;
    std::uint32_t rgb;
};

int PartsOf(const journal::Call& figure, Part (&parts)[5]) {
    const Box& f = figure.figure;
    int count = 0;
    if (figure.brush) parts[count++] = {{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1}, figure.brushRgb};
    if (figure.pen) {
        for (const Box& edge : {Box{f.left, f.top, f.right, f.top + 1}, Box{f.left, f.bottom - 1, f.right, f.bottom},
                                Box{f.left, f.top, f.left + 1, f.bottom}, Box{f.right - 1, f.top, f.right, f.bottom}}) {
            parts[count++] = {edge, figure.penRgb};
        }
    }
    return count;
}

// Draws the figure into view, of target when it is a bitmap's; returns what changed.
Box FillFigure(const PixelView& view, const journal::Call& figure, const BitmapData* target) {
    Part parts[5];
    const int count = PartsOf(figure, parts);
    Box changed;
    for (int i = 0; i < count; ++i) changed = Union(changed, Fill(view, parts[i].box, parts[i].rgb, target));
    return changed;
}

// Index into a repeating pattern of the given size.
int Wrap(std::int64_t at, int size) {
    if (at >= 0 && at < size) return static_cast<int>(at);
    const std::int64_t r = at % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

// The source rectangle, its mask and the parallelogram it is drawn onto.
struct Mapping {
    POINT origin;         // where the source rectangle's upper-left corner lands
    std::int64_t ax, ay;  // the image of its upper edge
    std::int64_t bx, by;  // the image of its left edge
    int srcX, srcY, width, height;
    BitmapData* mask;
    int maskX, maskY;
};

// Draws the source rectangle onto the parallelogram; returns the bounds of the
// destination pixels written.
//
// A pixel centre (X + 1/2, Y + 1/2) sits at origin + s * a + t * b. Doubling the
// centre keeps every quantity a whole number, and scaling s and t by twice the
// determinant removes the division, so the inside test is exact integer
// arithmetic: 0 <= s < 1 becomes 0 <= ns < range. The source column is then
// srcX + floor(ns * width / range), and likewise for rows.
Box CopyMapped(const PixelView& to, const PixelView& from, const Mapping& m) {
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

}  // namespace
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
    journal::Call figure;
    figure.kind = journal::Call::Kind::Figure;
    figure.figure = {left, top, right, bottom};
    if (const BrushData* brush = FindBrush(data->brush); brush && !brush->hollow) {
        figure.brush = true;
        figure.brushRgb = brush->rgb;
    }
    if (const PenData* pen = FindPen(data->pen)) {
        figure.pen = true;
        figure.penRgb = pen->rgb;
    }
    if (data->window) {
        Drawn(*data, Intersect(figure.figure, Bounds(view)), FillFigure(view, figure, nullptr));
    } else {
        journal::Draw(data->bitmap, *FindBitmap(data->bitmap), figure);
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
    BitmapData* maskData = mask ? FindBitmap(mask) : nullptr;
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
    if (BitmapData* source = srcDc->window ? nullptr : FindBitmap(srcDc->bitmap)) journal::Settle(*source);
    if (maskData) journal::Settle(*maskData);
    if (BitmapData* target = dstDc->window ? nullptr : FindBitmap(dstDc->bitmap)) journal::Unrecorded(*target);
    // A turned copy within one bitmap reads from a snapshot, so that no pixel is
    // read after it has been written.
    std::vector<std::uint32_t> snapshot;
    PixelView source = from;
    if (from.pixels == to.pixels) {
        snapshot.resize(static_cast<std::size_t>(from.stride) * from.height);
        std::memcpy(snapshot.data(), from.pixels, snapshot.size() * 4);
        source.pixels = snapshot.data();
    }
    Drawn(*dstDc, CopyMapped(to, source, m));
    return TRUE;
}

namespace layer::journal {

Effect DoFigure(BitmapData& target, const Call& call) {
    const PixelView view = target.View();
    const Box touched = Intersect(call.figure, Bounds(view));
    changes::Reported(target, touched, FillFigure(view, call, &target));
    Part parts[5];
    const int count = PartsOf(call, parts);
    for (int i = 0; i < count; ++i) {
        const Box box = Intersect(parts[i].box, Bounds(view));
        if (!box.Empty()) changes::RecordFill(target, box, parts[i].rgb);
    }
    // With a pen and a brush every pixel of the figure takes a colour of its own.
    if (call.pen && call.brush) return {touched, {}};
    return {{}, touched};
}

Effect DoCopy(BitmapData& target, const Call& call) {
    // The source is there: deferred copies from a bitmap are done before it is deleted.
    BitmapData* source = FindBitmap(call.source);
    const PixelView to = target.View();
    const PixelView from = source->View();
    const Move move = MoveOf(to, from, source, call.x, call.y, call.width, call.height, call.srcX, call.srcY);
    CopyIntoBitmap(move, target);
    return {move.box, {}};
}

}  // namespace layer::journal
