// The texts on the window, as text: a record of where each string drawn with
// TextOutA still shows, kept beside the pixels (runs.cpp).
//
// Each text drawn into a bitmap or onto the window is a run: its position, its
// box (the pixels it wrote: its glyphs, and its cells in OPAQUE mode) and its
// code page 932 bytes. A later write that covers any part of a run's box but
// its top and bottom quarters (a fill, each edge of a frame drawn with a pen
// alone, a block copy, a turned copy) removes the run; a block copy carries the runs of its source that lie
// wholly inside the part copied, moved with it; a turned copy carries none. A
// text drawn with the same box as a run takes its place. The window's texts
// are the runs on the window by their positions, top to bottom, then left to
// right, in UTF-8.
//
// The record is kept where the pixel work is done, so that a frame the frame
// repeat does not do (deferred.h) does no work here either, and a copy that
// carries the same runs to the same place again is a few comparisons.
#pragma once

#include "pixels.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layer::runs {

struct Run {
    int x = 0;
    int y = 0;
    Box box;
    std::string bytes;  // code page 932
};

// The runs on one bitmap or the window. Version is new at each change, and
// never the same in two records; the last copy into it is remembered.
struct Runs {
    std::vector<Run> list;
    std::uint64_t version = 0;
    struct Copied {
        const Runs* from = nullptr;
        std::uint64_t fromVersion = 0;
        std::uint64_t version = 0;  // this record's right after it
        Box box;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
    } copied;
};

// A text drawn at (x, y) that wrote box; an empty box records nothing.
void Add(Runs& on, int x, int y, const Box& box, std::string_view bytes);
// A write into box: the runs it covers (but for the edges above) are gone.
void Cover(Runs& on, const Box& box);
// A block copy into box of to from the part of from dx, dy before it: the
// runs of from wholly inside that part come along, moved. From and to may be
// the same. The same copy again, with neither changed since, does nothing.
void Carry(Runs& to, const Runs& from, const Box& box, std::int64_t dx, std::int64_t dy);
// Nothing is drawn on these any more (new pixels).
void Clear(Runs& on);

// The window's runs.
Runs& OnWindow();
// The window's texts in reading order, each in UTF-8; changes with
// OnWindow().version.
std::vector<std::string> WindowTexts();

}  // namespace layer::runs
