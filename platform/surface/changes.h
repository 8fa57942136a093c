// Change tracking: what each drawing changed, so that redrawing a frame that
// changed little costs little, and a present sends only what changed. The
// words tile, stamp and tile repeat are in CONVENTIONS.md's glossary.
//
// Every write into pixels is reported here (CONVENTIONS.md, "Change tracking").
// A report stamps the tiles of a bitmap (kTileWidth columns of one row) it
// changed with a clock that counts the drawings.
//
// The tile repeat: a fill or copy the same as one recorded here (the same box
// and colour; the same source, offset and box) takes every tile that neither
// side stamped since the record as holding its result already, and looks only
// at the others. A copy onto the window is the same as its last one only while
// nothing else has written into the window and the window has lost nothing
// (MarkWindowLost). Tests can switch the tracking off (SetTracking): then no
// call is a tile repeat and every report takes all it touched as changed.
// The deferred lists skip whole frames by a rule of their own (deferred.h).
#pragma once

#include "pixels.h"
#include "win32.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace layer {

struct BitmapData;

namespace changes {

// Columns of a row whose changes are stamped together.
constexpr int kTileWidth = 64;

// A copy from a bitmap into a bitmap or the window, as recorded once done.
struct CopyRecord {
    std::uint64_t source = 0;  // the source bitmap's serial; 0 for none
    std::int64_t dx = 0;       // destination minus source position
    std::int64_t dy = 0;
    Box box;                   // the destination pixels it covered
    std::uint64_t clock = 0;   // the clock once it was done
    std::uint64_t writes = 0;  // for the window: its write count once it was done
};

// A box filled with one colour, which it held throughout at clock.
struct FillRecord {
    Box box;
    std::uint32_t rgb = 0;
    std::uint64_t clock = 0;
};

// What a bitmap carries for the tracking.
struct BitmapChanges {
    // Per row and tile, the clock of the last drawing that changed it; empty
    // while nothing has been drawn into the bitmap.
    std::vector<std::uint64_t> stamps;
    std::uint64_t newest = 0;  // the newest of them
    std::array<CopyRecord, 4> copies;  // the last copies into it from other bitmaps, oldest first
    std::array<FillRecord, 8> fills;   // the last boxes filled in it, oldest first
};

// Reports a drawing into a bitmap: the pixels written and, when the drawing
// knows it, the part of them that now differs from before.
void MarkChanged(BitmapData& bitmap, const Box& touched, const Box& changed);
// Reports a write into the window's pixels, likewise; returns the part to
// present: what changed, or all it touched while the tracking is off.
Box MarkWindowChanged(HWND window, const Box& touched, const Box& changed);
// The window's pixels are new and undefined: no earlier copy holds in them.
void MarkWindowLost(HWND window);

// A fill's or copy's tile repeat: its two sides and the clock of the record it
// is the same as; a clock of 0 when it is the same as none.
struct TileRepeat {
    const BitmapData* source = nullptr;  // null for a fill
    const BitmapData* target = nullptr;  // null for the window
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::uint64_t clock = 0;
};

// A fill of box (clipped to the target) with rgb into target, null for the window.
TileRepeat PlanFill(const BitmapData* target, const Box& box, std::uint32_t rgb);
// Once the fill is reported: box holds rgb throughout.
void RecordFill(BitmapData& target, const Box& box, std::uint32_t rgb);

// A copy from source at the offset (dx, dy) into box of target, or of window
// when target is null.
struct CopyPlan {
    TileRepeat repeat;
    CopyRecord* record = nullptr;  // where the copy is recorded once done; null for none
    CopyRecord done;
    HWND window = nullptr;
};
CopyPlan PlanCopy(const BitmapData* source, BitmapData* target, HWND window, std::int64_t dx,
                  std::int64_t dy, const Box& box);
// Once the copy is reported.
void RecordCopy(const CopyPlan& plan);

// For a copy that stamps its rows itself, which then reports no change: one new
// stamp for the whole copy, and the columns [left, right) of row y it changed.
std::uint64_t NextStamp();
void StampRow(BitmapData& bitmap, int y, int left, int right, std::uint64_t stamp);

// The stamps of row y's tiles; null while nothing has been drawn into the bitmap.
const std::uint64_t* StampsOf(const BitmapData& bitmap, int y);
// The stamp of the bitmap's latest change; 0 while nothing has been drawn into it.
std::uint64_t LatestChange(const BitmapData& bitmap);

// Calls write(y, left, right) for the parts of box that a drawing must still
// look at: all of it, row by row, when it is the same as no record; otherwise
// the tiles that either side stamped after the record.
template <class Write>
void ForEachStale(const TileRepeat& repeat, const Box& box, Write write) {
    const auto newer = [&](const std::uint64_t* stamps, std::int64_t left, std::int64_t right) {
        if (!stamps) return false;
        for (std::int64_t tile = left / kTileWidth; tile <= (right - 1) / kTileWidth; ++tile) {
            if (stamps[tile] > repeat.clock) return true;
        }
        return false;
    };
    // Nothing stamped after the record on either side: nothing to look at.
    if (repeat.clock && (!repeat.source || LatestChange(*repeat.source) <= repeat.clock) &&
        (!repeat.target || LatestChange(*repeat.target) <= repeat.clock)) {
        return;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        if (!repeat.clock) {
            write(y, box.left, box.right);
            continue;
        }
        const std::uint64_t* from =
            repeat.source ? StampsOf(*repeat.source, static_cast<int>(y - repeat.dy)) : nullptr;
        const std::uint64_t* to = repeat.target ? StampsOf(*repeat.target, y) : nullptr;
        if (!from && !to) continue;
        for (int left = box.left; left < box.right;) {
            const int right = std::min(box.right, (left / kTileWidth + 1) * kTileWidth);
            if (newer(from, left - repeat.dx, right - repeat.dx) || newer(to, left, right)) {
                write(y, left, right);
            }
            left = right;
        }
    }
}

// On by default; tests compare what is drawn with it off.
void SetTracking(bool on);
bool Tracking();

}  // namespace changes
}  // namespace layer
