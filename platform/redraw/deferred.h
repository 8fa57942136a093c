// The deferred drawing lists: per bitmap, the list of its frame's drawing
// calls, so that a frame that repeats the last one does no pixel work. The
// words frame, frame repeat and settle are in CONVENTIONS.md's glossary.
//
// A bitmap's frame is the drawing into it since its pixels were last needed
// (copied from, or read as a mask). Each drawing is recorded as a Call, with
// everything it depends on: its arguments, a text's bytes, the pen, brush and
// font with their attributes, the text colour and background mode, a source
// bitmap's serial and the stamp of its latest change. Once the last frame is
// complete and repeatable, the calls of the next one that match it are only
// counted; their pixel work is done when a call differs, or when the pixels are
// needed before the whole last frame has been matched. The frame repeat: a
// frame that matches the last one to its end is not done at all, its pixels
// already hold it.
//
// A frame is repeatable when doing it over its own result changes nothing:
// when every part of a call that blends or leaves pixels as they were lies
// inside what earlier opaque calls of the same frame covered. A whole frame
// then sets every pixel it touches to what it sets it to from any start.
//
// Drawing the lists do not hold (a copy within one bitmap or from the
// window, a turned or masked copy) is done at once and keeps the frame from
// being a frame repeat. Deferred calls that copy from a bitmap are done before
// anything writes into that bitmap or it is deleted. With the change tracking
// off, nothing is recorded. A call that is done may still be a tile repeat
// (changes.h), a rule of the change tracking's own.
#pragma once

#include "bitmap.h"
#include "glyphs.h"
#include "kernels.h"
#include "pixels.h"
#include "runs.h"
#include "win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layer::deferred {

struct ListedBitmap;

// What doing a call did, for the frame repeat: the part it set opaquely, and the
// part it blended or left partly as it was.
struct Effect {
    Box cover;
    Box blended;
};

// One drawing into a bitmap. What it depends on is compared between frames; the
// result's parts are kept once it is done.
struct Call {
    enum class Kind : std::uint8_t { Figure, Copy, Text };
    Kind kind = Kind::Figure;
    Figure figure;                 // Figure
    int x = 0;                     // Copy: destination rectangle
    int y = 0;
    int width = 0;
    int height = 0;
    int srcX = 0;                  // Copy: source position
    int srcY = 0;
    ListedBitmap* source = nullptr;  // Copy: the source bitmap, its serial and latest change
    std::uint64_t serial = 0;
    std::uint64_t version = 0;
    TextRun run;                   // Text
    std::string text;              // Text: the bytes, once recorded

    // Once done.
    Effect effect;
};

// A bitmap's list of the calls of one frame, kept in the bitmap.
struct List {
    enum class Mode : std::uint8_t {
        Recording,  // calls holds this frame's calls so far, all done
        Matching,   // calls holds the last frame, repeatable; matched of them repeated, not done
        Off,        // this frame holds a drawing not recorded; nothing is kept
    };
    Mode mode = Mode::Recording;
    std::vector<Call> calls;
    std::size_t matched = 0;
};

// A bitmap as the object table keeps it: its pixels, its list and the texts
// on it (runs.h), which the calls record as they are done.
struct ListedBitmap {
    BitmapData data;
    List list;
    runs::Runs runs;
};

// Draws call (with text for a Text call) into target: at once, later, or not at
// all when it repeats the last frame.
void Draw(ListedBitmap& target, const Call& call, std::string_view text = {});
// Target's pixels are needed: deferred calls are done, and its frame ends.
void Settle(ListedBitmap& target);
// A drawing the list does not hold is about to write into target: the list's
// deferred calls are done, and this frame is not kept.
void StopListing(ListedBitmap& target);
// Target is about to be deleted.
void Forget(ListedBitmap& target);

// The texts on a bitmap or the window (runs.h) that figure, drawn within
// touched, covers are gone: those under its brush's box or its pen's edges.
void CoverFigure(runs::Runs& texts, const Figure& figure, const Box& touched);

}  // namespace layer::deferred
