// The window's scale on a high-density desktop: each pixel of the client area
// shown as a k by k block of device pixels, k chosen as the window opens (and
// on Wayland again on an output of another scale), and the place it opens at,
// wholly on one monitor.
#pragma once

#include <string>
#include <vector>

namespace layer::scale {

// The largest scale taken, from the setting or from the desktop.
inline constexpr int kLargest = 8;

// A rectangle of the screen in device pixels; empty when it has no width or height.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A monitor of the desktop, as the display names it.
struct Monitor {
    Area area;
    bool primary = false;
};

// What the desktop says about its density and its room; each field is empty or
// 0 where it says nothing.
struct Desktop {
    std::string xftDpi;     // Xft.dpi of the X resources, as written there
    int windowScaling = 0;  // XSETTINGS Gdk/WindowScalingFactor
    int settingsDpi = 0;    // XSETTINGS Xft/DPI, in 1024ths of a dot per inch
    double outputScale = 0; // a Wayland output's scale, whole or fractional
    std::vector<Monitor> monitors;
    Area workArea;          // the current desktop's, less the panels, across the monitors
};

struct Choice {
    int scale = 1;
    int x = 0;            // where the window's outer top left corner goes, in device pixels
    int y = 0;
    std::string message;  // one line for standard error, or empty
};

// Called by the SDL backend as it opens the window, whose position and outer
// size are given in the game's pixels. setting is KESTRAVON_SCALE and gdkScale
// GDK_SCALE, each null when unset; an empty setting is unset. The scale is the
// setting's whole number from 1 to kLargest, or with "auto" (or a setting it
// cannot take, which the message then names) the desktop's: Xft.dpi / 96,
// else Gdk/WindowScalingFactor, else the output's scale (to the nearest 120th,
// the step of the compositors' fractional scales: 1.4993 is 1.5), else
// Xft/DPI / 96, else GDK_SCALE, else 1, rounded to the nearest whole number
// with halves going up (1.25 is 1, 1.5 is 2, 2.25 is 2).
//
// The window opens on the primary monitor (the first one where none is), as a
// new window does on the platform, whose positions count from that monitor's
// top left corner; its room is the part of it in the work area (all of it
// where they do not meet; the work area alone without monitors). The scale is
// made smaller while the window at that scale would not fit in that room; a
// setting made smaller says so. The window's corner is the position asked for,
// times the scale, from the room's corner, moved back left and up as far as
// the whole window needs to lie in the room, and never before its corner.
Choice Choose(const char* setting, const char* gdkScale, const Desktop& desktop, int x, int y, int outerWidth,
              int outerHeight);

}  // namespace layer::scale
