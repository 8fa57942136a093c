// The SDL backend's X11 window properties that SDL does not set as the desktop
// needs them: the icon name, the class, and the icon at every size it has.
//
// Task bars label a window by its icon name, or by its class where they group
// windows by class (jwm's, for one); both are the title, as the platform's
// task bar shows it. The class's instance part stays SDL's, the program's file
// name, and a title that is not plain printable ASCII leaves SDL's class as it
// is, since the class is Latin-1 text matched byte for byte.
//
// The icon goes out in one property, so a desktop picks the size it shows; the
// largest sizes are left out when the request would exceed what the X server
// takes in one.
#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace layer::x11 {

void NameAfterTitle(const std::string& name) {
    Display* display = Connection();
    if (!display) return;
    // STRING when Latin-1 holds the name, else COMPOUND_TEXT, as for the title.
    char* list[] = {const_cast<char*>(name.c_str())};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) == Success) {
        XSetWMIconName(display, WindowId(), &text);
        XFree(text.value);
    }
    XChangeProperty(display, WindowId(), XInternAtom(display, "_NET_WM_ICON_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));

    const bool plain =
        !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
    XClassHint hint{};
    if (!plain || !XGetClassHint(display, WindowId(), &hint)) return;
    char* sdlClass = hint.res_class;
    hint.res_class = const_cast<char*>(name.c_str());
    XSetClassHint(display, WindowId(), &hint);
    XFree(hint.res_name);
    XFree(sdlClass);
}

void SetIcon(const std::vector<IconImage>& icon) {
    Display* display = Connection();
    if (!display) return;
    // In 4-byte units, less the request's own header.
    const long extended = XExtendedMaxRequestSize(display);
    const long room = (extended > 0 ? extended : XMaxRequestSize(display)) - 6;
    // Xlib takes 32-bit items as longs: width, height, then the pixels as
    // 0xAARRGGBB, for each size, smallest first.
    std::vector<unsigned long> data;
    for (const IconImage& image : icon) {
        if (static_cast<long>(data.size() + 2 + image.pixels.size()) > room) break;
        data.push_back(static_cast<unsigned long>(image.width));
        data.push_back(static_cast<unsigned long>(image.height));
        data.insert(data.end(), image.pixels.begin(), image.pixels.end());
    }
    if (data.empty()) return;
    XChangeProperty(display, WindowId(), XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

}  // namespace layer::x11
