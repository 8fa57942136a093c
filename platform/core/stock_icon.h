// The stock application icon: what a window carries when its class names
// IDI_APPLICATION or no icon, kept by icon.cpp (the page's by page_icon.cpp).
#pragma once

#include "icon.h"

#include <vector>

namespace layer {

// Called by CreateWindowExA for the window it makes. The program's own icon,
// as its installation put it in the hicolor theme under the program's file
// name, at every size found in the first data folder that has it: the XDG
// data folders first (XDG_DATA_HOME, then XDG_DATA_DIRS), then the share
// folder of the prefix the program lies under. Without one, the layer's own
// 16 and 32 pixel images of a window. Smallest first, never empty. The web
// build has none (page_icon.cpp).
std::vector<IconImage> ApplicationIcon();

}  // namespace layer
