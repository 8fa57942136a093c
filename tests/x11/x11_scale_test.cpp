// What the SDL backend reads from the X display's desktop: Xft.dpi from a text
// of X resources, the two settings the scale takes from an XSETTINGS property
// in either byte order, never reading past its bytes, and the current desktop's
// work area from the items of _NET_WORKAREA.
#include "x11.h"

#include "guarded_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using kestravon_test::GuardedBytes;
using layer::scale::Area;
using layer::scale::Desktop;

TEST(X11Scale, XftDpiIsTheValueTheResourcesGiveIt) {
    struct Case {
        const char* resources;
        const char* dpi;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", "192"},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "144"},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", "192"},
        {"*dpi:\t120\n", "120"},
        {"Xft*dpi: 96.5\n", "96.5"},
        {"Xcursor.size:\t48\n", ""},
        {"Emacs.dpi:\t192\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(layer::x11::XftDpiOf(c.resources), c.dpi) << c.resources;
}

// Least significant byte first: Gdk/WindowScalingFactor 2.
constexpr std::string_view kScalingLsb =
    "\x00\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x00\x00\x17\x00"
    "Gdk/WindowScalingFactor\x00"
    "\x00\x00\x00\x00"
    "\x02\x00\x00\x00"sv;

// Most significant byte first: a string, a colour, then Xft/DPI 196608 (192 x 1024).
constexpr std::string_view kDpiMsb =
    "\x01\x00\x00\x00"
    "\x00\x00\x00\x05"
    "\x00\x00\x00\x03"
    "\x01\x00\x00\x0D"
    "Net/ThemeName\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x07"
    "Adwaita\x00"
    "\x02\x00\x00\x08"
    "Gtk/Tint"
    "\x00\x00\x00\x00"
    "\x00\x10\x00\x20\x00\x30\xFF\xFF"
    "\x00\x00\x00\x07"
    "Xft/DPI\x00"
    "\x00\x00\x00\x00"
    "\x00\x03\x00\x00"sv;

Desktop Take(std::string_view bytes) {
    const GuardedBytes guarded(bytes);
    Desktop desktop;
    layer::x11::TakeSettings(guarded.data(), bytes.size(), desktop);
    return desktop;
}

TEST(X11Scale, SettingsGiveTheScalingFactorAndTheDpiInEitherByteOrder) {
    const Desktop scaling = Take(kScalingLsb);
    EXPECT_EQ(scaling.windowScaling, 2);
    EXPECT_EQ(scaling.settingsDpi, 0);

    const Desktop dpi = Take(kDpiMsb);
    EXPECT_EQ(dpi.windowScaling, 0);
    EXPECT_EQ(dpi.settingsDpi, 196608);
}

TEST(X11Scale, SettingsThatAreNotWholeGiveNothing) {
    for (const std::string_view whole : {kScalingLsb, kDpiMsb}) {
        for (std::size_t count = 0; count < whole.size(); ++count) {
            const Desktop desktop = Take(whole.substr(0, count));
            EXPECT_EQ(desktop.windowScaling, 0) << count << " bytes";
            EXPECT_EQ(desktop.settingsDpi, 0) << count << " bytes";
        }
    }
    // A byte order that is neither, and a setting type that is none of the three.
    std::string badOrder(kScalingLsb);
    badOrder[0] = '\x02';
    EXPECT_EQ(Take(badOrder).windowScaling, 0);
    std::string badType(kDpiMsb);
    badType[12] = '\x03';
    EXPECT_EQ(Take(badType).settingsDpi, 0);
}

// Each desktop's area is four items: x, y, width, height.
TEST(X11Scale, WorkAreaIsTheCurrentDesktops) {
    struct Case {
        std::vector<long> items;
        unsigned long current;
        Area area;
    };
    const std::vector<long> twoDesktops = {0, 0, 3840, 2160, 0, 40, 3840, 2120};
    const Case cases[] = {
        {twoDesktops, 0, {0, 0, 3840, 2160}},
        {twoDesktops, 1, {0, 40, 3840, 2120}},
        // A desktop the property has no area for: the first one's.
        {twoDesktops, 2, {0, 0, 3840, 2160}},
        {{0, 0, 3840, 2160, 0, 40, 3840}, 1, {0, 0, 3840, 2160}},
        // No whole area of the screen.
        {{0, 40, 3840}, 0, {}},
        {{0, 0, 3840, 2160, 0, 40, 0, 2120}, 1, {}},
        {{0, 40, 3840, 0}, 0, {}},
        {{-1, 40, 3840, 2120}, 0, {}},
        {{0, 40, 3840, 4294967296}, 0, {}},
    };
    const auto fields = [](const Area& area) { return std::array{area.x, area.y, area.width, area.height}; };
    for (const Case& c : cases) {
        EXPECT_EQ(fields(layer::x11::WorkAreaOf(c.items.data(), c.items.size(), c.current)), fields(c.area))
            << c.items.size() << " items, desktop " << c.current;
    }
}

}  // namespace
