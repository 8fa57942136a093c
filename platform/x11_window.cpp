// The SDL backend's X11 window properties that SDL does not set: the icon name,
// and the icon at every size it has.
//
// The icon goes out in one property, so a desktop picks the size it shows; the
// largest sizes are left out when the request would exceed what the X server
// takes in one.
#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace layer::x11 {

void NameIcon(const std::string& name) {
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
