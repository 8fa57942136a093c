// The rotated image blit: a surface's rectangle turned about its centre.
#pragma once

#include "win32.h"

// Degrees to radians as the game has always turned: 0.0175, not pi / 180.
constexpr double kDegToRad = 0.0175;

// The mask every blit of the title screen passes: none.
extern HBITMAP g_blitMask;

// The direction of (x1, y1) seen from (x2, y2), in radians. Points one above the
// other take 1.0 in place of the zero x difference.
double AngleTo(double x1, double y1, double x2, double y2);

// Copies the width by height rectangle at (srcX, srcY) of source to (x, y) of
// the back buffer, turned clockwise by angleDegrees about the destination's
// centre; returns what PlgBlt returns.
BOOL BlitRotated(HDC source, HBITMAP mask, int x, int y, int width, int height, int srcX, int srcY,
                 int angleDegrees);
