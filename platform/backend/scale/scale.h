// The window's scale on a high-density desktop: each pixel of the client area
// shown as a k by k block of device pixels, k chosen once as the window opens.
#pragma once

#include <string>

namespace layer::scale {

// The largest scale taken, from the setting or from the desktop.
inline constexpr int kLargest = 8;

// What the desktop says about its density; each field is empty or 0 where it
// says nothing.
struct Desktop {
    std::string xftDpi;     // Xft.dpi of the X resources, as written there
    int windowScaling = 0;  // XSETTINGS Gdk/WindowScalingFactor
    int settingsDpi = 0;    // XSETTINGS Xft/DPI, in 1024ths of a dot per inch
    int workWidth = 0;      // the work area the window must fit in
    int workHeight = 0;
};

struct Choice {
    int scale = 1;
    std::string message;  // one line for standard error, or empty
};

// Called by the SDL backend as it opens the window, whose outer size is given
// in the game's pixels. setting is KESTRAVON_SCALE and gdkScale GDK_SCALE, each
// null when unset; an empty setting is unset. The scale is the setting's whole number from 1 to
// kLargest, or with "auto" (or a setting it cannot take, which the message
// then names) the desktop's: Xft.dpi / 96, else Gdk/WindowScalingFactor, else
// Xft/DPI / 96, else GDK_SCALE, else 1, rounded to the nearest whole number
// with halves going up. It is then made smaller while the window at that
// scale would not fit in the work area; a setting made smaller says so.
Choice Choose(const char* setting, const char* gdkScale, const Desktop& desktop, int outerWidth,
              int outerHeight);

}  // namespace layer::scale
