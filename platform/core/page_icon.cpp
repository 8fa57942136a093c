// The stock application icon on the page: none, since a canvas has no window
// icon and the page's tab shows the page's own.
//
// Implements stock_icon.h, in place of the desktop's icon.cpp.
#include "stock_icon.h"

namespace layer {

std::vector<IconImage> ApplicationIcon() { return {}; }

}  // namespace layer
