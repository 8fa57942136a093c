// Window timers: the frame clock of the message loop, the table behind SetTimer
// and KillTimer, whose window the window area checks (window.cpp).
//
// A timer's message is made only when the loop finds the queue empty and the
// timer due, so at most one is pending per
// timer and ticks that fall due while a frame runs do not pile up. Deadlines are
// absolute: a timer keeps its phase, and one that has fallen a whole period
// behind starts again from now instead of catching up.
//
// Limits: timers belong to a window (a null window is refused); periods below
// 10 ms are raised to 10 ms, as the platform does.
#include "timer.h"

#include "backend.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace layer {
namespace {

constexpr UINT kMinimumPeriodMs = 10;

struct Timer {
    HWND window;
    UINT_PTR id;
    TIMERPROC proc;
    std::uint64_t periodMs;
    std::uint64_t dueMs;
};

struct State {
    std::vector<Timer> timers;
};

State s;

}  // namespace

bool TakeDueTimer(DueTimer& due, std::uint64_t now) {
    auto earliest = std::min_element(s.timers.begin(), s.timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.dueMs < b.dueMs; });
    if (earliest == s.timers.end() || earliest->dueMs > now) return false;
    Timer& timer = *earliest;
    timer.dueMs += timer.periodMs;
    if (timer.dueMs <= now) timer.dueMs = now + timer.periodMs;
    due = {timer.window, timer.id, timer.proc};
    return true;
}

std::uint64_t NextTimerDue() {
    std::uint64_t next = UINT64_MAX;
    for (const Timer& timer : s.timers) next = std::min(next, timer.dueMs);
    return next;
}

void RemoveTimers(HWND window) {
    std::erase_if(s.timers, [&](const Timer& timer) { return timer.window == window; });
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc) {
    const std::uint64_t period = std::max(elapseMs, kMinimumPeriodMs);
    const Timer timer{window, id, timerProc, period, backend::NowMs() + period};
    auto same = std::find_if(s.timers.begin(), s.timers.end(),
                             [&](const Timer& t) { return t.window == window && t.id == id; });
    if (same != s.timers.end()) {
        *same = timer;
    } else {
        s.timers.push_back(timer);
    }
    return id != 0 ? id : 1;
}

bool StopTimer(HWND window, UINT_PTR id) {
    const auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
    return std::erase_if(s.timers, same) > 0;
}

}  // namespace layer
