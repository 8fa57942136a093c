// The rotated image blit: three turned corners handed to PlgBlt.
#include "rotated_blit.h"

#include "app/main_window.h"

#include <cmath>

HBITMAP g_blitMask;

double AngleTo(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2;
    return std::atan2(y1 - y2, dx != 0.0 ? dx : 1.0);
}

BOOL BlitRotated(HDC source, HBITMAP mask, int x, int y, int width, int height, int srcX, int srcY,
                 int angleDegrees) {
    const double cx = x + width * 0.5;
    const double cy = y + height * 0.5;
    const double r = std::sqrt(width * width * 0.25 + height * height * 0.25);
    const double turn = angleDegrees * kDegToRad;
    const POINT corners[3] = {{x, y}, {x + width, y}, {x, y + height}};
    POINT points[3];
    for (int i = 0; i < 3; ++i) {
        const double theta = AngleTo(corners[i].x, corners[i].y, cx, cy) + turn;
        points[i].x = static_cast<LONG>(r * std::cos(theta) + cx);
        points[i].y = static_cast<LONG>(r * std::sin(theta) + cy);
    }
    return PlgBlt(g_backDc, points, source, srcX, srcY, width, height, mask, srcX, srcY);
}
