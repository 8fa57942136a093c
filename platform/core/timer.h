// The timer area's side for the message loop: which timer is due, and when.
#pragma once

#include "win32.h"

#include <cstdint>

namespace layer {

struct DueTimer {
    HWND window;
    UINT_PTR id;
    TIMERPROC proc;
};
// The timer whose message is due now, if any.
bool TakeDueTimer(DueTimer& due);
// When the next timer falls due; UINT64_MAX when no timer runs.
std::uint64_t NextTimerDue();
void RemoveTimers(HWND window);

}  // namespace layer
