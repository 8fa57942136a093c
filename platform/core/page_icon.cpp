// The stock application icon on the page: none, since a canvas has no window
// icon and the page's tab shows the page's own.
//
// Implements core/icon.h, in place of the desktop's core/icon.cpp.
#include "icon.h"

namespace layer {

std::vector<IconImage> ApplicationIcon() { return {}; }

}  // namespace layer
