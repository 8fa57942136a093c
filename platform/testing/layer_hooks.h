// Test hooks of the whole layer, above the backend: switch the change tracking
// off, count live objects, see the points handed to PlgBlt and the texts to
// TextOutA, make platform calls fail, and run the whole program. The headless backend's own hooks (ticks,
// keys, the window's screen) are in headless.h. Tests include this; game code
// never does.
#pragma once

#include "faults.h"
#include "win32.h"

#include <array>
#include <vector>

namespace layer::testing {

// Switches the change tracking on (the default) or off: off, no fill or copy
// counts as a repeat and every drawing presents all it touched.
void TrackChanges(bool on);

// Live device contexts and graphic objects besides the stock ones.
int LiveObjects();

// Starts keeping the three points of every PlgBlt call with a valid destination,
// or stops; either way forgets those kept so far. Off at start, so long runs
// keep nothing.
void RecordPlgBltPoints(bool on = true);
// The points kept, oldest call first.
const std::vector<std::array<POINT, 3>>& PlgBltPoints();

// Makes a platform call fail from now on, or work again.
void FailCall(Fault call, bool fail = true);

// Calls WinMain as the process start-up does, then exits with its result.
[[noreturn]] void RunProgram();

}  // namespace layer::testing
