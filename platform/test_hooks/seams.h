// Test seams: hooks that testing/layer_hooks.cpp sets for tests. The real
// program leaves them null, and no backend knows of them.
#pragma once

#include "win32.h"

namespace layer::seams {

// Called by PlgBlt with its three points, for a valid destination.
extern void (*g_plgBlt)(const POINT* points);

}  // namespace layer::seams
