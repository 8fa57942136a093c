// The pixel kernels of boxes and block copies (see kernels.h): fills and copies
// that write only the blocks of pixels that do not already hold the new values
// and report the part that changed, so that redrawing an unchanged frame writes
// nearly nothing and puts nothing on the screen. A tile repeat (changes.h)
// leaves only the tiles drawn into since to compare.
#include "kernels.h"

#include "changes.h"
#include "screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace layer {
namespace {

// Pixels compared at a time: a whole block is tested before any of it is
// written, a fixed count that the compiler turns into a few vector operations.
constexpr int kBlock = 16;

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

}  // namespace

// A fill that is no tile repeat compares the rows after the first with the
// first, which then holds the colour throughout.
Box FillBox(const PixelView& view, const Box& box, std::uint32_t rgb, const BitmapData* target) {
    const Box clipped = Intersect(box, Bounds(view));
    Box changed;
    if (clipped.Empty()) return changed;
    const changes::TileRepeat repeat = changes::PlanFill(target, clipped, rgb);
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

namespace {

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
// looking only at what the tile repeat leaves stale. A target bitmap has its changes
// stamped row by row, which keeps them as small as they are.
Written CopyRows(const PixelView& to, const PixelView& from, const Box& box, std::int64_t dx,
                 std::int64_t dy, const changes::TileRepeat& repeat, BitmapData* target) {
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

}  // namespace

Box Bounds(const PixelView& view) { return {0, 0, view.width, view.height}; }

int PartsOf(const Figure& figure, Part (&parts)[5]) {
    const Box& f = figure.box;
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

void ShowDrawn(HWND window, const Box& touched, const Box& changed) {
    if (!touched.Empty()) PresentWindow(window, changes::MarkWindowChanged(window, touched, changed));
}

Move MoveOf(const PixelView& to, const PixelView& from, const BitmapData* source, int x, int y, int width,
            int height, int srcX, int srcY) {
    return {to, from, source, std::int64_t{x} - srcX, std::int64_t{y} - srcY,
            MovedBox(to, from, x, y, width, height, srcX, srcY)};
}

void CopyOntoWindow(HWND window, const Move& m) {
    const changes::CopyPlan plan = changes::PlanCopy(m.source, nullptr, window, m.dx, m.dy, m.box);
    const Written written = CopyRows(m.to, m.from, m.box, m.dx, m.dy, plan.repeat, nullptr);
    ShowDrawn(window, written.touched, written.changed);
    changes::RecordCopy(plan);
}

void CopyIntoBitmap(const Move& m, BitmapData& target) {
    const changes::CopyPlan plan = changes::PlanCopy(m.source, &target, nullptr, m.dx, m.dy, m.box);
    BitmapData* stamped = m.to.pixels != m.from.pixels ? &target : nullptr;
    const Written written = CopyRows(m.to, m.from, m.box, m.dx, m.dy, plan.repeat, stamped);
    changes::MarkChanged(target, written.touched, stamped ? Box{} : written.changed);
    changes::RecordCopy(plan);
}

Box FillFigure(const PixelView& view, const Figure& figure, const BitmapData* target) {
    Part parts[5];
    const int count = PartsOf(figure, parts);
    Box changed;
    for (int i = 0; i < count; ++i) changed = Union(changed, FillBox(view, parts[i].box, parts[i].rgb, target));
    return changed;
}

Box DrawFigureInto(BitmapData& target, const Figure& figure) {
    const PixelView view = target.View();
    const Box touched = Intersect(figure.box, Bounds(view));
    changes::MarkChanged(target, touched, FillFigure(view, figure, &target));
    Part parts[5];
    const int count = PartsOf(figure, parts);
    for (int i = 0; i < count; ++i) {
        const Box box = Intersect(parts[i].box, Bounds(view));
        if (!box.Empty()) changes::RecordFill(target, box, parts[i].rgb);
    }
    return touched;
}

}  // namespace layer
