// The window's scale: the setting, each source of the desktop's density in its
// order, the rounding, the work area, and what a setting it does not take says.
#include "scale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using layer::scale::Choose;
using layer::scale::Desktop;

const Desktop kUhd{"", 0, 0, 3840, 2160};

Desktop WithDpi(const char* dpi, Desktop desktop = kUhd) {
    desktop.xftDpi = dpi;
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
        {"Xft.dpi 192 on a 1920x1080 desktop", nullptr, nullptr, WithDpi("192", {"", 0, 0, 1920, 1080}), 1},
        {"Xft.dpi 192 on a work area just large enough", nullptr, nullptr,
         WithDpi("192", {"", 0, 0, 2070, 1230}), 2},
        {"Xft.dpi 192 on a work area one row short", nullptr, nullptr, WithDpi("192", {"", 0, 0, 2070, 1229}), 1},
        {"Xft.dpi 288 on a work area for 2", nullptr, nullptr, WithDpi("288", {"", 0, 0, 2560, 1400}), 2},
        {"Xft.dpi 960 stops at 8 without a work area", nullptr, nullptr, WithDpi("960", {}), 8},
        {"GDK_SCALE=2 alone", nullptr, "2", kUhd, 2},
        {"GDK_SCALE=0 is no scale", nullptr, "0", kUhd, 1},
        {"GDK_SCALE=two is no scale", nullptr, "two", kUhd, 1},
        {"Gdk/WindowScalingFactor 2", nullptr, nullptr, {"", 2, 0, 3840, 2160}, 2},
        {"Xft/DPI 192 x 1024", nullptr, nullptr, {"", 0, 196608, 3840, 2160}, 2},
        {"Xft/DPI 144 x 1024", nullptr, nullptr, {"", 0, 147456, 3840, 2160}, 2},
        {"Xft.dpi before XSETTINGS", nullptr, nullptr, {"96", 2, 196608, 3840, 2160}, 1},
        {"Gdk/WindowScalingFactor before Xft/DPI", nullptr, nullptr, {"", 1, 196608, 3840, 2160}, 1},
        {"XSETTINGS before GDK_SCALE", nullptr, "3", {"", 0, 98304, 3840, 2160}, 1},
        {"Xft.dpi 96 where the compositor stretches, with GDK_SCALE=2", nullptr, "2", WithDpi("96"), 1},
        {"an Xft.dpi that is no number counts as none", nullptr, "2", WithDpi("high"), 2},
        {"an override of 1 with Xft.dpi 192", "1", nullptr, WithDpi("192"), 1},
        {"an override of 3 with Xft.dpi 96", "3", nullptr, WithDpi("96"), 3},
        {"auto with Xft.dpi 192", "auto", nullptr, WithDpi("192"), 2},
        {"auto with nothing", "auto", nullptr, kUhd, 1},
        {"an empty setting is unset, with Xft.dpi 192", "", nullptr, WithDpi("192"), 2},
        {"an empty setting is unset, with nothing", "", nullptr, kUhd, 1},
    };
    for (const Case& c : cases) {
        const layer::scale::Choice choice = Choose(c.setting, c.gdkScale, c.desktop, 1035, 615);
        EXPECT_EQ(choice.scale, c.scale) << c.name;
        EXPECT_EQ(choice.message, "") << c.name;
    }
}

TEST(Scale, ASettingItDoesNotTakeSaysSoAndTheDesktopDecides) {
    const char* const settings[] = {"0", "9", "10", "-1", "2.5", "02", " 2", "two", "Auto", " "};
    for (const char* setting : settings) {
        const layer::scale::Choice choice = Choose(setting, nullptr, WithDpi("192"), 1035, 615);
        EXPECT_EQ(choice.scale, 2) << setting;
        EXPECT_EQ(choice.message, "KESTRAVON_SCALE=\"" + std::string(setting) +
                                      "\" is not auto or a whole number from 1 to 8;"
                                      " the window is at the desktop's scale, 2")
            << setting;
    }
}

TEST(Scale, ASettingTooLargeForTheWorkAreaIsMadeSmallerAndSaysSo) {
    const layer::scale::Choice choice = Choose("4", nullptr, kUhd, 1035, 615);
    EXPECT_EQ(choice.scale, 3);
    EXPECT_EQ(choice.message, "KESTRAVON_SCALE=4 does not fit the work area of 3840x2160; the window is at scale 3");

    const layer::scale::Choice small = Choose("2", nullptr, {"", 0, 0, 1920, 1040}, 1035, 615);
    EXPECT_EQ(small.scale, 1);
    EXPECT_EQ(small.message, "KESTRAVON_SCALE=2 does not fit the work area of 1920x1040; the window is at scale 1");
}

}  // namespace
