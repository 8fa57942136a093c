// The window area's side for the rest of the layer: whether a window exists.
#pragma once

#include "win32.h"

namespace layer {

bool WindowExists(HWND window);

}  // namespace layer
