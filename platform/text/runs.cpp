// The texts on the window, as text; see runs.h.
#include "runs.h"

#include "cp932.h"

#include <algorithm>

namespace layer::runs {
namespace {

struct State {
    Runs window;
    std::uint64_t clock = 0;  // the last version given
};

State s;

// The rows that carry a text: its box without a quarter of its height at the
// top and at the bottom, where a frame or a bar drawn beside it may touch the
// tops of its capitals and its descenders and leave it as legible as before.
Box Core(const Box& box) {
    const int quarter = (box.bottom - box.top) / 4;
    return {box.left, box.top + quarter, box.right, box.bottom - quarter};
}

bool Overlaps(const Box& a, const Box& b) { return !Intersect(a, b).Empty(); }

bool Inside(const Box& inner, const Box& outer) { return SameBox(Intersect(inner, outer), inner); }

void Changed(Runs& on) { on.version = ++s.clock; }

}  // namespace

void Add(Runs& on, int x, int y, const Box& box, std::string_view bytes) {
    if (box.Empty()) return;
    std::erase_if(on.list, [&](const Run& run) { return SameBox(run.box, box); });
    on.list.push_back({x, y, box, std::string(bytes)});
    Changed(on);
}

void Cover(Runs& on, const Box& box) {
    if (on.list.empty() || box.Empty()) return;
    if (std::erase_if(on.list, [&](const Run& run) { return Overlaps(Core(run.box), box); })) Changed(on);
}

void Carry(Runs& to, const Runs& from, const Box& box, std::int64_t dx, std::int64_t dy) {
    if (box.Empty() || (to.list.empty() && from.list.empty())) return;
    const Runs::Copied& last = to.copied;
    if (last.from == &from && last.fromVersion == from.version && last.version == to.version &&
        SameBox(last.box, box) && last.dx == dx && last.dy == dy) {
        return;
    }
    const Box source{static_cast<int>(box.left - dx), static_cast<int>(box.top - dy),
                     static_cast<int>(box.right - dx), static_cast<int>(box.bottom - dy)};
    std::vector<Run> carried;
    for (const Run& run : from.list) {
        if (!Inside(run.box, source)) continue;
        const int x = static_cast<int>(dx), y = static_cast<int>(dy);
        carried.push_back({run.x + x, run.y + y,
                           {run.box.left + x, run.box.top + y, run.box.right + x, run.box.bottom + y}, run.bytes});
    }
    Cover(to, box);
    if (!carried.empty()) {
        to.list.insert(to.list.end(), carried.begin(), carried.end());
        Changed(to);
    }
    // A copy within one record moves its own runs: again, it would move them again.
    to.copied = {&from == &to ? nullptr : &from, from.version, to.version, box, dx, dy};
}

void Clear(Runs& on) {
    if (on.list.empty()) return;
    on.list.clear();
    Changed(on);
}

Runs& OnWindow() { return s.window; }

std::vector<std::string> WindowTexts() {
    std::vector<const Run*> order;
    for (const Run& run : s.window.list) order.push_back(&run);
    std::stable_sort(order.begin(), order.end(), [](const Run* a, const Run* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    std::vector<std::string> texts;
    for (const Run* run : order) {
        std::string text;
        const auto* bytes = reinterpret_cast<const unsigned char*>(run->bytes.data());
        for (std::size_t i = 0; i < run->bytes.size();) {
            const Cp932Char c = DecodeCp932(bytes + i, run->bytes.size() - i);
            i += static_cast<std::size_t>(c.length);
            AppendUtf8(text, c.code == kNoCharacter ? U'\uFFFD' : c.code);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace layer::runs
