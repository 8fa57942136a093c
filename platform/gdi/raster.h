// The raster operations' side for the window area (raster.cpp).
#pragma once

#include "pixels.h"
#include "win32.h"

namespace layer {

// Called by DefWindowProcA on WM_ERASEBKGND with the device context it carries:
// fills box of the device context's pixels with brush, as any fill does; a
// hollow brush leaves them as they were. Does nothing for a null or stale
// device context or brush.
void FillWithBrush(HDC dc, const Box& box, HBRUSH brush);

}  // namespace layer
