// The deferred drawing lists: the calls of each bitmap's frame and the frame
// repeat; see deferred.h.
#include "deferred.h"

#include "changes.h"

#include <algorithm>

namespace layer::deferred {
namespace {

// A frame of more calls than this is not kept: a bitmap drawn into again and
// again without being read would otherwise keep every call.
constexpr std::size_t kMaxCalls = 256;

struct State {
    // The bitmaps that have calls matched but not done.
    std::vector<ListedBitmap*> deferring;
};

State s;

bool Same(const Call& a, const Call& b, std::string_view text) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Call::Kind::Figure:
            return SameBox(a.figure.box, b.figure.box) && a.figure.pen == b.figure.pen &&
                   a.figure.brush == b.figure.brush && (!a.figure.pen || a.figure.penRgb == b.figure.penRgb) &&
                   (!a.figure.brush || a.figure.brushRgb == b.figure.brushRgb);
        case Call::Kind::Copy:
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                   a.srcX == b.srcX && a.srcY == b.srcY && a.serial == b.serial && a.version == b.version;
        case Call::Kind::Text:
            return a.run.x == b.run.x && a.run.y == b.run.y && a.run.font == b.run.font &&
                   a.run.rgb == b.run.rgb && a.run.opaque == b.run.opaque && a.text == text;
    }
    return false;
}

// The call's pixel work, reported to the change tracking and to the texts on
// target; what it did, for the frame repeat.
Effect Do(ListedBitmap& target, const Call& call, std::string_view text) {
    switch (call.kind) {
        case Call::Kind::Figure: {
            const Box touched = DrawFigureInto(target.data, call.figure);
            CoverFigure(target.runs, call.figure, touched);
            // With a pen and a brush every pixel of the figure takes a colour of its own.
            if (call.figure.pen && call.figure.brush) return {touched, {}};
            return {{}, touched};
        }
        case Call::Kind::Copy: {
            // The source is there: deferred copies from a bitmap are done before it is deleted.
            const PixelView to = target.data.View();
            const PixelView from = call.source->data.View();
            const Move move = MoveOf(to, from, &call.source->data, call.x, call.y, call.width, call.height,
                                     call.srcX, call.srcY);
            CopyIntoBitmap(move, target.data);
            runs::Carry(target.runs, call.source->runs, move.box, move.dx, move.dy);
            return {move.box, {}};
        }
        case Call::Kind::Text: {
            const TextDrawn drawn = DrawText(target.data.View(), call.run, text);
            changes::MarkChanged(target.data, drawn.touched, drawn.touched);
            runs::Add(target.runs, call.run.x, call.run.y, drawn.touched, text);
            return {drawn.cells, drawn.glyphs};
        }
    }
    return {};
}

void StopDeferring(const ListedBitmap& target) {
    std::erase(s.deferring, &target);
}

void DoDeferredReadsOf(const BitmapData& target);

// Does the calls matched so far, which then make up this frame as recorded.
void Resume(ListedBitmap& target) {
    List& f = target.list;
    if (f.mode != List::Mode::Matching) return;
    StopDeferring(target);
    f.calls.resize(f.matched);
    f.mode = List::Mode::Recording;
    if (f.calls.empty()) return;
    DoDeferredReadsOf(target.data);
    for (Call& call : f.calls) call.effect = Do(target, call, call.text);
}

bool Reads(const List& f, std::uint64_t serial) {
    for (std::size_t i = 0; i < f.matched; ++i) {
        if (f.calls[i].kind == Call::Kind::Copy && f.calls[i].serial == serial) return true;
    }
    return false;
}

// Before target's pixels change: every other bitmap's deferred copies from it
// are done. Doing them may do others first, so the look starts again each time.
void DoDeferredReadsOf(const BitmapData& target) {
    for (bool again = true; again;) {
        again = false;
        for (ListedBitmap* other : s.deferring) {
            if (&other->data != &target && Reads(other->list, target.serial)) {
                Resume(*other);
                again = true;
                break;
            }
        }
    }
}

// Whether box lies inside the union of covers; outside and next are room for
// the pieces of box not yet covered.
bool Covered(const Box& box, const std::vector<Box>& covers, std::vector<Box>& outside, std::vector<Box>& next) {
    outside.assign(1, box);
    for (const Box& c : covers) {
        next.clear();
        for (const Box& b : outside) {
            const Box overlap = Intersect(b, c);
            if (overlap.Empty()) {
                next.push_back(b);
                continue;
            }
            // What of b lies outside c: above, below, then left and right of the overlap.
            for (const Box& piece : {Box{b.left, b.top, b.right, overlap.top},
                                     Box{b.left, overlap.bottom, b.right, b.bottom},
                                     Box{b.left, overlap.top, overlap.left, overlap.bottom},
                                     Box{overlap.right, overlap.top, b.right, overlap.bottom}}) {
                if (!piece.Empty()) next.push_back(piece);
            }
        }
        std::swap(outside, next);
        if (outside.empty()) return true;
    }
    return outside.empty();
}

// Whether calls make a repeatable frame (deferred.h), tested on their effects.
bool RepeatableFrame(const std::vector<Call>& calls) {
    std::vector<Box> covers, outside, next;
    for (const Call& call : calls) {
        if (!call.effect.cover.Empty()) covers.push_back(call.effect.cover);
        if (!call.effect.blended.Empty() && !Covered(call.effect.blended, covers, outside, next)) return false;
    }
    return true;
}

}  // namespace

void Draw(ListedBitmap& target, const Call& call, std::string_view text) {
    List& f = target.list;
    if (!changes::Tracking()) {
        StopListing(target);
        Do(target, call, text);
        return;
    }
    if (f.mode == List::Mode::Matching) {
        if (f.matched < f.calls.size() && Same(f.calls[f.matched], call, text)) {
            if (f.matched++ == 0) s.deferring.push_back(&target);
            return;
        }
    }
    Resume(target);
    DoDeferredReadsOf(target.data);
    const Effect effect = Do(target, call, text);
    if (f.mode != List::Mode::Recording) return;
    if (f.calls.size() == kMaxCalls) {
        f.mode = List::Mode::Off;
        f.calls.clear();
        return;
    }
    f.calls.push_back(call);
    f.calls.back().text = text;
    f.calls.back().effect = effect;
}

void Settle(ListedBitmap& target) {
    List& f = target.list;
    if (f.mode == List::Mode::Matching && f.matched == f.calls.size()) {
        if (f.matched) StopDeferring(target);
        f.matched = 0;
        return;
    }
    Resume(target);
    const bool repeatable = f.mode == List::Mode::Recording && changes::Tracking() && RepeatableFrame(f.calls);
    f.mode = repeatable ? List::Mode::Matching : List::Mode::Recording;
    f.matched = 0;
    if (!repeatable) f.calls.clear();
}

void StopListing(ListedBitmap& target) {
    Resume(target);
    DoDeferredReadsOf(target.data);
    target.list.mode = List::Mode::Off;
    target.list.calls.clear();
    target.list.matched = 0;
}

void CoverFigure(runs::Runs& texts, const Figure& figure, const Box& touched) {
    if (texts.list.empty()) return;
    Part parts[5];
    const int count = PartsOf(figure, parts);
    for (int i = 0; i < count; ++i) runs::Cover(texts, Intersect(parts[i].box, touched));
}

void Forget(ListedBitmap& target) {
    DoDeferredReadsOf(target.data);
    StopDeferring(target);
}

}  // namespace layer::deferred
