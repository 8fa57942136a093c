// The desktop's density, monitors and work area as the X display says them;
// see x11.h.
//
// XSETTINGS belong to whichever client owns the screen's settings selection;
// the server is grabbed from asking for the owner to reading its property, so
// that the owner cannot go away in between and turn the read into an error.
#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace layer::x11 {
namespace {

// Far more than any desktop's resources or settings, in 32-bit units as
// XGetWindowProperty counts them.
constexpr long kLongestProperty = 1 << 20;

// An XSETTINGS property's bytes, read in the byte order its first byte names.
class SettingsReader {
public:
    SettingsReader(const unsigned char* bytes, std::size_t count) : bytes_(bytes), count_(count) {
        mostFirst_ = count > 0 && bytes[0] == MSBFirst;
    }

    bool Skip(std::size_t n) {
        if (n > count_ - at_) return false;
        at_ += n;
        return true;
    }
    // Past a field of n bytes and the padding to the next multiple of four.
    bool SkipPadded(std::size_t n) { return Skip(n) && Skip((4 - n % 4) % 4); }
    std::optional<std::uint32_t> Card(int size) {
        if (static_cast<std::size_t>(size) > count_ - at_) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t byte = bytes_[at_ + (mostFirst_ ? i : size - 1 - i)];
            value = value << 8 | byte;
        }
        at_ += static_cast<std::size_t>(size);
        return value;
    }
    std::string_view Text(std::size_t n) const {
        return n <= count_ - at_ ? std::string_view(reinterpret_cast<const char*>(bytes_ + at_), n)
                                 : std::string_view();
    }

private:
    const unsigned char* bytes_;
    std::size_t count_;
    std::size_t at_ = 0;
    bool mostFirst_ = false;
};

enum SettingType : std::uint32_t { kInteger = 0, kString = 1, kColour = 2 };

// The bytes of a property of the window, or none when it has no such property
// of 8-bit items (format 8) or 32-bit ones (format 32).
struct Property {
    unsigned char* data = nullptr;
    unsigned long count = 0;
    int format = 0;

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() {
        if (data) XFree(data);
    }
};

bool Read(Display* display, Window window, Atom name, Atom type, Property& property) {
    Atom actualType = None;
    unsigned long after = 0;
    const int status = XGetWindowProperty(display, window, name, 0, kLongestProperty, False, type, &actualType,
                                          &property.format, &property.count, &after, &property.data);
    return status == Success && property.data && actualType != None;
}

std::string XftDpi(Display* display) {
    Property resources;
    if (!Read(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, resources) ||
        resources.format != 8) {
        return {};
    }
    // Xlib ends every property's data with a zero byte of its own.
    return XftDpiOf(reinterpret_cast<const char*>(resources.data));
}

void ReadSettings(Display* display, scale::Desktop& desktop) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom owned = XInternAtom(display, selection.c_str(), True);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", True);
    if (owned == None || settings == None) return;
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, owned);
    Property property;
    const bool read = owner != None && Read(display, owner, settings, AnyPropertyType, property);
    XUngrabServer(display);
    XFlush(display);
    if (read && property.format == 8) TakeSettings(property.data, property.count, desktop);
}

void ReadWorkArea(Display* display, scale::Desktop& desktop) {
    const Window root = DefaultRootWindow(display);
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    const Atom current = XInternAtom(display, "_NET_CURRENT_DESKTOP", True);
    Property areas;
    if (workArea == None || !Read(display, root, workArea, XA_CARDINAL, areas) || areas.format != 32) return;
    // Xlib hands out 32-bit items as longs.
    unsigned long index = 0;
    Property number;
    if (current != None && Read(display, root, current, XA_CARDINAL, number) && number.format == 32 &&
        number.count == 1) {
        index = static_cast<unsigned long>(*reinterpret_cast<const long*>(number.data));
    }
    desktop.workArea = WorkAreaOf(reinterpret_cast<const long*>(areas.data), areas.count, index);
}

// Asked through the core protocol first: the extensions' libraries print a line
// of their own when the server lacks them.
bool HasExtension(Display* display, const char* name) {
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error);
}

// RandR's monitors where the server has them (RandR 1.5), else Xinerama's
// heads, of which the first is the one window managers take as primary, else
// the screen.
void ReadMonitors(Display* display, scale::Desktop& desktop) {
    int major = 0, minor = 0;
    if (HasExtension(display, "RANDR") && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; monitors && i < count; ++i) {
            const XRRMonitorInfo& monitor = monitors[i];
            desktop.monitors.push_back({{monitor.x, monitor.y, monitor.width, monitor.height}, monitor.primary != 0});
        }
        if (monitors) XRRFreeMonitors(monitors);
    } else if (HasExtension(display, "XINERAMA") && XineramaIsActive(display)) {
        int count = 0;
        XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
        for (int i = 0; heads && i < count; ++i) {
            desktop.monitors.push_back({{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height}, i == 0});
        }
        if (heads) XFree(heads);
    }
    if (desktop.monitors.empty()) {
        desktop.monitors.push_back(
            {{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))},
             true});
    }
}

}  // namespace

std::string XftDpiOf(const char* resources) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return {};
    char* type = nullptr;
    XrmValue value{};
    std::string dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
    }
    XrmDestroyDatabase(database);
    return dpi;
}

scale::Area WorkAreaOf(const long* items, std::size_t count, unsigned long current) {
    if (count < 4) return {};
    const unsigned long index = current < count / 4 ? current : 0;
    const long* area = items + index * 4;
    const auto screenSized = [](long value) { return value >= 0 && value <= INT_MAX; };
    if (!std::all_of(area, area + 4, screenSized) || area[2] == 0 || area[3] == 0) return {};
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
}

void TakeSettings(const unsigned char* bytes, std::size_t count, scale::Desktop& desktop) {
    // The first byte names the byte order: LSBFirst or MSBFirst.
    if (count == 0 || (bytes[0] != LSBFirst && bytes[0] != MSBFirst)) return;
    SettingsReader reader(bytes, count);
    const auto serial = reader.Skip(4) ? reader.Card(4) : std::nullopt;
    const auto settings = serial ? reader.Card(4) : std::nullopt;
    if (!settings) return;
    scale::Desktop found = desktop;
    for (std::uint32_t i = 0; i < *settings; ++i) {
        const auto type = reader.Card(1);
        const auto nameLength = type && reader.Skip(1) ? reader.Card(2) : std::nullopt;
        if (!nameLength) return;
        const std::string_view name = reader.Text(*nameLength);
        if (!reader.SkipPadded(*nameLength) || !reader.Skip(4)) return;
        if (*type == kInteger) {
            const auto value = reader.Card(4);
            if (!value) return;
            const auto signedValue = static_cast<std::int32_t>(*value);
            if (name == "Gdk/WindowScalingFactor") found.windowScaling = signedValue;
            if (name == "Xft/DPI") found.settingsDpi = signedValue;
        } else if (*type == kString) {
            const auto length = reader.Card(4);
            if (!length || !reader.SkipPadded(*length)) return;
        } else if (*type != kColour || !reader.Skip(8)) {
            return;
        }
    }
    desktop.windowScaling = found.windowScaling;
    desktop.settingsDpi = found.settingsDpi;
}

scale::Desktop ReadDesktop() {
    scale::Desktop desktop;
    Display* display = Connection();
    if (!display) return desktop;
    desktop.xftDpi = XftDpi(display);
    ReadSettings(display, desktop);
    ReadMonitors(display, desktop);
    ReadWorkArea(display, desktop);
    return desktop;
}

}  // namespace layer::x11
