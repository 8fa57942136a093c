// Change tracking: the clock, the tile stamps, the records of fills and copies,
// and the window's write count; see changes.h for the rule it keeps.
#include "changes.h"

#include "bitmap.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace layer::changes {
namespace {

// The window's side of the tracking, for the one window there is.
struct WindowChanges {
    HWND window = nullptr;
    // Counts the changes to its pixels not made by its last recorded copy, and
    // the times the screen lost them.
    std::uint64_t writes = 0;
    CopyRecord copy;
};

struct State {
    std::uint64_t clock = 0;
    bool on = true;
    WindowChanges window;
};

State s;

int TilesPerRow(const BitmapData& bitmap) { return (bitmap.width + kTileWidth - 1) / kTileWidth; }

// The tracking of window, started afresh for a window it has not seen.
WindowChanges& Of(HWND window) {
    if (s.window.window != window) s.window = WindowChanges{window, 0, {}};
    return s.window;
}

void Stamp(BitmapData& bitmap, const Box& changed) {
    const Box box = Intersect(changed, {0, 0, bitmap.width, bitmap.height});
    if (box.Empty()) return;
    const std::uint64_t stamp = NextStamp();
    for (int y = box.top; y < box.bottom; ++y) StampRow(bitmap, y, box.left, box.right, stamp);
}

// Moves the record that matches to the newest place, or makes the oldest one
// the newest; returns it and whether it matched.
template <class Records, class Match>
std::pair<typename Records::value_type*, bool> Newest(Records& records, Match match) {
    auto found = std::find_if(records.begin(), records.end(), match);
    const bool matched = found != records.end();
    if (!matched) found = records.begin();
    std::rotate(found, found + 1, records.end());
    return {&records.back(), matched};
}

}  // namespace

void MarkChanged(BitmapData& bitmap, const Box& touched, const Box& changed) {
    Stamp(bitmap, s.on ? changed : touched);
}

Box MarkWindowChanged(HWND window, const Box& touched, const Box& changed) {
    const Box& differs = s.on ? changed : touched;
    if (!differs.Empty()) ++Of(window).writes;
    return differs;
}

void MarkWindowLost(HWND window) { ++Of(window).writes; }

TileRepeat PlanFill(const BitmapData* target, const Box& box, std::uint32_t rgb) {
    TileRepeat repeat{nullptr, target, 0, 0, 0};
    if (!target || !s.on) return repeat;
    for (const FillRecord& record : target->tracking.fills) {
        if (record.clock && record.rgb == rgb && SameBox(record.box, box)) repeat.clock = record.clock;
    }
    return repeat;
}

void RecordFill(BitmapData& target, const Box& box, std::uint32_t rgb) {
    FillRecord* record = Newest(target.tracking.fills, [&](const FillRecord& r) {
        return r.rgb == rgb && SameBox(r.box, box);
    }).first;
    *record = {box, rgb, s.clock};
}

CopyPlan PlanCopy(const BitmapData* source, BitmapData* target, HWND window, std::int64_t dx,
                  std::int64_t dy, const Box& box) {
    CopyPlan plan;
    plan.repeat = {source, target, dx, dy, 0};
    plan.window = window;
    if (!source || !source->serial || source == target) return plan;
    plan.done = {source->serial, dx, dy, box, 0, 0};
    const auto same = [&](const CopyRecord& r) {
        return r.source == source->serial && r.dx == dx && r.dy == dy && SameBox(r.box, box);
    };
    bool repeat = false;
    if (window) {
        WindowChanges& w = Of(window);
        plan.record = &w.copy;
        repeat = same(w.copy) && w.copy.writes == w.writes;
    } else if (target) {
        std::tie(plan.record, repeat) = Newest(target->tracking.copies, same);
    }
    if (repeat && s.on) plan.repeat.clock = plan.record->clock;
    return plan;
}

void RecordCopy(const CopyPlan& plan) {
    if (!plan.record) return;
    *plan.record = plan.done;
    plan.record->clock = s.clock;
    plan.record->writes = plan.window ? Of(plan.window).writes : 0;
}

std::uint64_t NextStamp() { return ++s.clock; }

void StampRow(BitmapData& bitmap, int y, int left, int right, std::uint64_t stamp) {
    std::vector<std::uint64_t>& stamps = bitmap.tracking.stamps;
    const int tiles = TilesPerRow(bitmap);
    if (stamps.empty()) stamps.assign(static_cast<std::size_t>(tiles) * bitmap.height, 0);
    std::uint64_t* row = stamps.data() + static_cast<std::ptrdiff_t>(y) * tiles;
    std::fill(row + left / kTileWidth, row + (right - 1) / kTileWidth + 1, stamp);
    bitmap.tracking.newest = std::max(bitmap.tracking.newest, stamp);
}

const std::uint64_t* StampsOf(const BitmapData& bitmap, int y) {
    if (bitmap.tracking.stamps.empty()) return nullptr;
    return bitmap.tracking.stamps.data() + static_cast<std::ptrdiff_t>(y) * TilesPerRow(bitmap);
}

std::uint64_t LatestChange(const BitmapData& bitmap) { return bitmap.tracking.newest; }

void SetTracking(bool on) { s.on = on; }
bool Tracking() { return s.on; }

}  // namespace layer::changes
