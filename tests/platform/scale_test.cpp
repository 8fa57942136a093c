// The window's scale: the setting, each source of the desktop's density in its
// order, the rounding, the room the window opens in (a monitor within the work
// area) and its place there, and what a setting it does not take says.
#include "scale.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using layer::scale::Choose;
using layer::scale::Desktop;

using layer::scale::Monitor;

// One monitor of that size, with no work area said.
Desktop Screen(int width, int height) {
    Desktop desktop;
    desktop.monitors = {{{0, 0, width, height}, false}};
    return desktop;
}

const Desktop kUhd = Screen(3840, 2160);

Desktop WithDpi(const char* dpi, Desktop desktop = kUhd) {
    desktop.xftDpi = dpi;
    return desktop;
}

// XSETTINGS' Gdk/WindowScalingFactor and Xft/DPI on kUhd.
Desktop WithSettings(int windowScaling, int settingsDpi) {
    Desktop desktop = kUhd;
    desktop.windowScaling = windowScaling;
    desktop.settingsDpi = settingsDpi;
    return desktop;
}

// A Wayland output at that scale, whose work area SDL gives in device pixels.
Desktop OnOutput(double scale, int width = 3840, int height = 2160) {
    Desktop desktop;
    desktop.outputScale = scale;
    desktop.workArea = {0, 0, width, height};
    return desktop;
}

TEST(Scale, ComesFromTheSettingOrTheDesktop) {
    struct Case {
        const char* name;
        const char* setting;  // KESTRAVON_SCALE; null when unset
        const char* gdkScale;
        Desktop desktop;
        int scale;
    };
    const Case cases[] = {
        {"no setting anywhere", nullptr, nullptr, kUhd, 1},
        {"Xft.dpi 96", nullptr, nullptr, WithDpi("96"), 1},
        {"Xft.dpi 120 rounds down", nullptr, nullptr, WithDpi("120"), 1},
        {"Xft.dpi 144 rounds its half up", nullptr, nullptr, WithDpi("144"), 2},
        {"Xft.dpi 192", nullptr, nullptr, WithDpi("192"), 2},
        {"Xft.dpi 192.0 between blanks", nullptr, nullptr, WithDpi(" 192.0\t"), 2},
        {"Xft.dpi 288", nullptr, nullptr, WithDpi("288"), 3},
        {"Xft.dpi 72 is still 1", nullptr, nullptr, WithDpi("72"), 1},
        {"Xft.dpi 192 on a 1920x1080 desktop", nullptr, nullptr, WithDpi("192", Screen(1920, 1080)), 1},
        {"Xft.dpi 192 on a work area just large enough", nullptr, nullptr,
         WithDpi("192", Screen(2070, 1230)), 2},
        {"Xft.dpi 192 on a work area one row short", nullptr, nullptr, WithDpi("192", Screen(2070, 1229)), 1},
        {"Xft.dpi 288 on a work area for 2", nullptr, nullptr, WithDpi("288", Screen(2560, 1400)), 2},
        {"Xft.dpi 960 stops at 8 without a work area", nullptr, nullptr, WithDpi("960", {}), 8},
        {"GDK_SCALE=2 alone", nullptr, "2", kUhd, 2},
        {"GDK_SCALE=0 is no scale", nullptr, "0", kUhd, 1},
        {"GDK_SCALE=two is no scale", nullptr, "two", kUhd, 1},
        {"Gdk/WindowScalingFactor 2", nullptr, nullptr, WithSettings(2, 0), 2},
        {"Xft/DPI 192 x 1024", nullptr, nullptr, WithSettings(0, 196608), 2},
        {"Xft/DPI 144 x 1024", nullptr, nullptr, WithSettings(0, 147456), 2},
        {"Xft.dpi before XSETTINGS", nullptr, nullptr, WithDpi("96", WithSettings(2, 196608)), 1},
        {"Gdk/WindowScalingFactor before Xft/DPI", nullptr, nullptr, WithSettings(1, 196608), 1},
        {"XSETTINGS before GDK_SCALE", nullptr, "3", WithSettings(0, 98304), 1},
        {"Xft.dpi 96 where the compositor stretches, with GDK_SCALE=2", nullptr, "2", WithDpi("96"), 1},
        {"an Xft.dpi that is no number counts as none", nullptr, "2", WithDpi("high"), 2},
        {"an override of 1 with Xft.dpi 192", "1", nullptr, WithDpi("192"), 1},
        {"an override of 3 with Xft.dpi 96", "3", nullptr, WithDpi("96"), 3},
        {"auto with Xft.dpi 192", "auto", nullptr, WithDpi("192"), 2},
        {"auto with nothing", "auto", nullptr, kUhd, 1},
        {"an empty setting is unset, with Xft.dpi 192", "", nullptr, WithDpi("192"), 2},
        {"an empty setting is unset, with nothing", "", nullptr, kUhd, 1},
        {"output scale 1", nullptr, nullptr, OnOutput(1), 1},
        {"output scale 1.25 rounds down", nullptr, nullptr, OnOutput(1.25), 1},
        {"output scale 1.5 rounds its half up", nullptr, nullptr, OnOutput(1.5), 2},
        {"output scale 1.75", nullptr, nullptr, OnOutput(1.75), 2},
        {"output scale 2", nullptr, nullptr, OnOutput(2), 2},
        {"output scale 2.25 rounds down", nullptr, nullptr, OnOutput(2.25), 2},
        {"output scale 2.5 rounds its half up", nullptr, nullptr, OnOutput(2.5), 3},
        {"output scale 1.5 as 1000 pixels shown as 667", nullptr, nullptr, OnOutput(1000.0 / 667), 2},
        {"output scale 1.5 as 1553 pixels of a 1035 window", nullptr, nullptr, OnOutput(1553.0 / 1035), 2},
        {"output scale 1.25 as 1294 pixels of a 1035 window", nullptr, nullptr, OnOutput(1294.0 / 1035), 1},
        {"output scale 1.5 on a 1920x1080 output", nullptr, nullptr, OnOutput(1.5, 1920, 1080), 1},
        {"output scale 1.5 before GDK_SCALE", nullptr, "3", OnOutput(1.5), 2},
        {"an override of 1 at output scale 1.5", "1", nullptr, OnOutput(1.5), 1},
    };
    for (const Case& c : cases) {
        const layer::scale::Choice choice = Choose(c.setting, c.gdkScale, c.desktop, 0, 0, 1035, 615);
        EXPECT_EQ(choice.scale, c.scale) << c.name;
        EXPECT_EQ(choice.message, "") << c.name;
    }
}

TEST(Scale, ASettingItDoesNotTakeSaysSoAndTheDesktopDecides) {
    const char* const settings[] = {"0", "9", "10", "-1", "2.5", "02", " 2", "two", "Auto", " "};
    for (const char* setting : settings) {
        const layer::scale::Choice choice = Choose(setting, nullptr, WithDpi("192"), 0, 0, 1035, 615);
        EXPECT_EQ(choice.scale, 2) << setting;
        EXPECT_EQ(choice.message, "KESTRAVON_SCALE=\"" + std::string(setting) +
                                      "\" is not auto or a whole number from 1 to 8;"
                                      " the window is at the desktop's scale, 2")
            << setting;
    }
}

TEST(Scale, ASettingTooLargeForTheWorkAreaIsMadeSmallerAndSaysSo) {
    const layer::scale::Choice choice = Choose("4", nullptr, kUhd, 0, 0, 1035, 615);
    EXPECT_EQ(choice.scale, 3);
    EXPECT_EQ(choice.message, "KESTRAVON_SCALE=4 does not fit the work area of 3840x2160; the window is at scale 3");

    const layer::scale::Choice small = Choose("2", nullptr, Screen(1920, 1040), 0, 0, 1035, 615);
    EXPECT_EQ(small.scale, 1);
    EXPECT_EQ(small.message, "KESTRAVON_SCALE=2 does not fit the work area of 1920x1040; the window is at scale 1");

    Desktop laptop;
    laptop.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 2160}, false}};
    laptop.workArea = {0, 0, 5760, 2160};
    const layer::scale::Choice onLaptop = Choose("2", nullptr, laptop, 0, 0, 1035, 615);
    EXPECT_EQ(onLaptop.scale, 1);
    EXPECT_EQ(onLaptop.message,
              "KESTRAVON_SCALE=2 does not fit the work area of 1920x1080; the window is at scale 1");
}

// Monitors as RandR names them, the flag saying which is primary, and the
// current desktop's work area, as x, y, width and height.
Desktop Monitors(std::initializer_list<Monitor> monitors, layer::scale::Area workArea = {}) {
    Desktop desktop = WithDpi("192", {});
    desktop.monitors = monitors;
    desktop.workArea = workArea;
    return desktop;
}

TEST(Scale, TheWindowOpensWhollyOnTheRoomOfOneMonitorAtTheScaleThatFitsIt) {
    struct Case {
        const char* name;
        Desktop desktop;  // at Xft.dpi 192
        int x, y;         // the position asked for, in the game's pixels
        int scale;
        int placedX, placedY;
    };
    const Case cases[] = {
        {"one monitor", Monitors({{{0, 0, 3840, 2160}, true}}), 0, 0, 2, 0, 0},
        {"one monitor, a panel along its top", Monitors({{{0, 0, 3840, 2160}, true}}, {0, 40, 3840, 2120}), 0, 0, 2,
         0, 40},
        {"a work area shorter than the monitor", Monitors({{{0, 0, 2560, 1440}, true}}, {0, 0, 2560, 1200}), 0, 0, 1,
         0, 0},
        {"a work area right of a panel down the left", Monitors({{{0, 0, 2560, 1440}, true}}, {100, 0, 2460, 1440}),
         0, 0, 2, 100, 0},
        {"two 1920x1440 side by side, the work area across both",
         Monitors({{{0, 0, 1920, 1440}, true}, {{1920, 0, 1920, 1440}, false}}, {0, 0, 3840, 1440}), 0, 0, 1, 0, 0},
        {"two 1920x1440 side by side, the right one primary",
         Monitors({{{0, 0, 1920, 1440}, false}, {{1920, 0, 1920, 1440}, true}}, {0, 0, 3840, 1440}), 0, 0, 1, 1920,
         0},
        {"2560x1440 left of 3840x2160, the smaller primary",
         Monitors({{{0, 0, 2560, 1440}, true}, {{2560, 0, 3840, 2160}, false}}, {0, 0, 6400, 2160}), 0, 0, 2, 0, 0},
        {"a 1920x1080 laptop left of a 3840x2160 monitor, the laptop primary",
         Monitors({{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 2160}, false}}, {0, 0, 5760, 2160}), 0, 0, 1, 0, 0},
        {"a 1920x1080 laptop left of a 3840x2160 monitor, that one primary",
         Monitors({{{0, 0, 1920, 1080}, false}, {{1920, 0, 3840, 2160}, true}}, {0, 0, 5760, 2160}), 0, 0, 2, 1920,
         0},
        {"the same with the work area the primary monitor's",
         Monitors({{{0, 0, 1920, 1080}, false}, {{1920, 0, 3840, 2160}, true}}, {1920, 0, 3840, 2160}), 0, 0, 2,
         1920, 0},
        {"no monitor primary: the first named",
         Monitors({{{1920, 0, 3840, 2160}, false}, {{0, 0, 1920, 1080}, false}}, {0, 0, 5760, 2160}), 0, 0, 2, 1920,
         0},
        {"a work area on another monitor only: the primary one whole",
         Monitors({{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 2160}, false}}, {1920, 0, 3840, 2160}), 0, 0, 1, 0,
         0},
        {"a monitor below a larger one, the lower primary",
         Monitors({{{0, 0, 3840, 2160}, false}, {{960, 2160, 1920, 1080}, true}}, {0, 0, 3840, 3240}), 0, 0, 1, 960,
         2160},
        {"a position asked for, times the scale, from the room's corner",
         Monitors({{{0, 0, 1920, 1080}, false}, {{1920, 0, 3840, 2160}, true}}), 100, 50, 2, 2120, 100},
        {"a position too far right and down, moved back onto the monitor",
         Monitors({{{0, 0, 1920, 1080}, false}, {{1920, 0, 3840, 2160}, true}}), 1000, 600, 2, 3690, 930},
        {"a position too far on the laptop, moved back onto it",
         Monitors({{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 2160}, false}}), 1000, 600, 1, 885, 465},
        {"a position left of and above the monitor, at its corner",
         Monitors({{{1920, 0, 3840, 2160}, true}}, {1920, 30, 3840, 2130}), -50, -20, 2, 1920, 30},
        {"a monitor smaller than the window at 1, at its corner", Monitors({{{1024, 0, 800, 600}, true}}), 0, 0, 1,
         1024, 0},
        {"no monitor, a work area alone", Monitors({}, {0, 30, 1920, 1050}), 0, 0, 1, 0, 30},
        {"nothing known: the position times the scale", Monitors({}), 10, 20, 2, 20, 40},
    };
    for (const Case& c : cases) {
        const layer::scale::Choice choice = Choose(nullptr, nullptr, c.desktop, c.x, c.y, 1035, 615);
        EXPECT_EQ(choice.scale, c.scale) << c.name;
        EXPECT_EQ(choice.x, c.placedX) << c.name;
        EXPECT_EQ(choice.y, c.placedY) << c.name;
        EXPECT_EQ(choice.message, "") << c.name;
    }
}

}  // namespace
