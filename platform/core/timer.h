// The timer table, for the window area: SetTimer's and KillTimer's work, which
// timer is due, and when.
#pragma once

#include "win32.h"

#include <cstdint>

namespace layer {

// SetTimer for an existing window: starts the timer, or starts it again with
// the new period and procedure; returns its id, or 1 for an id of 0.
UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc);
// KillTimer: false when the window has no such timer.
bool StopTimer(HWND window, UINT_PTR id);

struct DueTimer {
    HWND window;
    UINT_PTR id;
    TIMERPROC proc;
};
// The timer whose message is due at now (the backend's clock), if any.
bool TakeDueTimer(DueTimer& due, std::uint64_t now);
// When the next timer falls due; UINT64_MAX when no timer runs.
std::uint64_t NextTimerDue();
void RemoveTimers(HWND window);

}  // namespace layer
