// The choice of the window's scale and place from the setting, the desktop's
// density, its monitors and its work area; see scale.h.
#include "scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace layer::scale {
namespace {

// The density the platform takes as 1: a desktop that says 192 dots per inch
// shows everything twice as large.
constexpr double kBaseDpi = 96;

// A whole scale, halves going up.
int Rounded(double scale) { return static_cast<int>(std::clamp(std::floor(scale + 0.5), 1.0, double{kLargest})); }

// A scale from a density: 144 dots per inch is 2.
std::optional<int> FromDpi(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 0) return std::nullopt;
    return Rounded(dpi / kBaseDpi);
}

// Fractional output scales come in 120ths; a compositor that gives the scale
// as two sizes in whole pixels gives it a little off (1000 pixels shown as 667).
std::optional<int> FromOutputScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    constexpr double kSteps = 120;
    return Rounded(std::round(scale * kSteps) / kSteps);
}

// Xft.dpi is a decimal number, whole or not, between blanks.
std::optional<int> FromXftDpi(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t") + 1;
    double dpi = 0;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + last, dpi);
    if (error != std::errc{} || end != text.data() + last) return std::nullopt;
    return FromDpi(dpi);
}

// GDK_SCALE is read as GTK reads it: the whole number it starts with.
std::optional<int> FromGdkScale(const char* text) {
    if (!text) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc{} || value < 1) return std::nullopt;
    return std::min(value, kLargest);
}

int DesktopScale(const char* gdkScale, const Desktop& desktop) {
    if (const auto scale = FromXftDpi(desktop.xftDpi)) return *scale;
    if (desktop.windowScaling >= 1) return std::min(desktop.windowScaling, kLargest);
    if (const auto scale = FromOutputScale(desktop.outputScale)) return *scale;
    if (const auto scale = FromDpi(desktop.settingsDpi / 1024.0)) return *scale;
    if (const auto scale = FromGdkScale(gdkScale)) return *scale;
    return 1;
}

// The setting's whole number, 0 for auto, or nothing for a value it does not take.
std::optional<int> FromSetting(const char* setting) {
    if (std::strcmp(setting, "auto") == 0) return 0;
    if (setting[0] >= '1' && setting[0] <= '0' + kLargest && setting[1] == '\0') return setting[0] - '0';
    return std::nullopt;
}

bool Empty(const Area& area) { return area.width <= 0 || area.height <= 0; }

Area Intersect(const Area& a, const Area& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = static_cast<int>(std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width));
    const int bottom = static_cast<int>(std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height));
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The part of the desktop the window opens in; empty where nothing is known.
Area Room(const Desktop& desktop) {
    if (desktop.monitors.empty()) return desktop.workArea;
    const auto primary = std::find_if(desktop.monitors.begin(), desktop.monitors.end(),
                                      [](const Monitor& monitor) { return monitor.primary; });
    const Area monitor = (primary != desktop.monitors.end() ? *primary : desktop.monitors.front()).area;
    if (Empty(desktop.workArea)) return monitor;
    const Area usable = Intersect(monitor, desktop.workArea);
    return Empty(usable) ? monitor : usable;
}

bool Fits(int scale, const Area& room, int outerWidth, int outerHeight) {
    if (Empty(room)) return true;
    return std::int64_t{scale} * outerWidth <= room.width && std::int64_t{scale} * outerHeight <= room.height;
}

// The corner of a window of that size at that offset from the room's corner,
// moved back so that it ends in the room where it can, never before its start.
int Place(int start, int size, std::int64_t offset, std::int64_t length) {
    const std::int64_t corner = std::min(start + offset, start + size - length);
    return static_cast<int>(std::max<std::int64_t>(corner, start));
}

}  // namespace

Choice Choose(const char* setting, const char* gdkScale, const Desktop& desktop, int x, int y, int outerWidth,
              int outerHeight) {
    // An empty variable is the same as an unset one, as programs take it.
    const std::optional<int> asked = setting && *setting ? FromSetting(setting) : 0;
    const bool chosen = asked && *asked > 0;
    const Area room = Room(desktop);
    Choice choice;
    choice.scale = chosen ? *asked : DesktopScale(gdkScale, desktop);
    while (choice.scale > 1 && !Fits(choice.scale, room, outerWidth, outerHeight)) --choice.scale;
    const int k = choice.scale;
    choice.x = k * x;
    choice.y = k * y;
    if (!Empty(room)) {
        choice.x = Place(room.x, room.width, std::int64_t{k} * x, std::int64_t{k} * outerWidth);
        choice.y = Place(room.y, room.height, std::int64_t{k} * y, std::int64_t{k} * outerHeight);
    }
    const std::string scale = std::to_string(k);
    if (!asked) {
        choice.message = "KESTRAVON_SCALE=\"" + std::string(setting) +
                         "\" is not auto or a whole number from 1 to " + std::to_string(kLargest) +
                         "; the window is at the desktop's scale, " + scale;
    } else if (chosen && k < *asked) {
        choice.message = "KESTRAVON_SCALE=" + std::to_string(*asked) + " does not fit the work area of " +
                         std::to_string(room.width) + "x" + std::to_string(room.height) +
                         "; the window is at scale " + scale;
    }
    return choice;
}

}  // namespace layer::scale
