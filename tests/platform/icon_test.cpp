// The window's icon: the program's installed one from the XDG data folders, else the layer's own.
#include "headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// An icon file put in a data folder: "home" (XDG_DATA_HOME) or "dirs" (the
// second of XDG_DATA_DIRS), under the theme's folder named size, copied from
// the packaging icon source, or holding no picture when source is null.
struct Placed {
    const char* folder;
    const char* size;
    const char* source;
};

struct IconCase {
    const char* name;
    std::vector<Placed> files;
    std::vector<int> sizes;
};

// Each test's data folders, in a temporary folder of its own.
class IconTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "icon_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* folder : {"home", "empty", "dirs"}) fs::create_directory(root_ / folder);
        setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", ((root_ / "empty").string() + ":" + (root_ / "dirs").string()).c_str(), 1);
    }

    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        layer::testing::OnTick(nullptr);
        fs::remove_all(root_);
    }

    void Place(const Placed& file) {
        const fs::path apps = root_ / file.folder / "icons/hicolor" / file.size / "apps";
        fs::create_directories(apps);
        // The layer looks the icon up under the program's file name.
        const fs::path icon = apps / "layer_tests.png";
        if (file.source) {
            fs::copy_file(fs::path(KESTRAVON_ICONS_DIR) / file.source, icon);
        } else {
            std::ofstream(icon) << "not a picture";
        }
    }

    // The icon a new window is given.
    std::vector<layer::IconImage> WindowIcon() {
        static int windows = 0;
        const std::string name = "Icon " + std::to_string(++windows);
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = Proc;
        c.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        c.lpszClassName = name.c_str();
        EXPECT_TRUE(RegisterClassExA(&c));
        EXPECT_TRUE(CreateWindowExA(0, name.c_str(), "T", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30, nullptr, nullptr,
                                    nullptr, nullptr));
        std::vector<layer::IconImage> icon = layer::testing::WindowIcon();
        layer::testing::OnTick([](int) { layer::testing::RequestClose(); });
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
        return icon;
    }

    fs::path root_;
};

// gtest names a case by its name.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class IconSizes : public IconTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconSizes, WindowCarriesTheIconsOfTheFirstDataFolderThatHasThem) {
    for (const Placed& file : GetParam().files) Place(file);
    std::vector<int> sizes;
    for (const layer::IconImage& image : WindowIcon()) {
        EXPECT_EQ(image.width, image.height);
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
        sizes.push_back(image.width);
    }
    EXPECT_EQ(sizes, GetParam().sizes);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, IconSizes,
    ::testing::Values(
        IconCase{"none", {}, {16, 32}},
        IconCase{"dirs",
                 {{"dirs", "48x48", "kestravon-48.png"},
                  {"dirs", "128x128", "kestravon-128.png"},
                  {"dirs", "64x64", "kestravon-48.png"},
                  {"dirs", "scalable", "kestravon-48.png"}},
                 {48, 128}},
        IconCase{"home_first", {{"home", "48x48", "kestravon-48.png"}, {"dirs", "128x128", "kestravon-128.png"}}, {48}},
        IconCase{"no_picture", {{"dirs", "48x48", nullptr}}, {16, 32}}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// Pixels are 0xAARRGGBB, as the PNG files have them.
TEST_F(IconTest, InstalledIconKeepsItsPixels) {
    Place({"dirs", "48x48", "kestravon-48.png"});
    Place({"dirs", "128x128", "kestravon-128.png"});
    const std::vector<layer::IconImage> icon = WindowIcon();
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon[0].pixels[24 * 48 + 24], 0xFF463135u);
    EXPECT_EQ(icon[1].pixels[64 * 128 + 64], 0xFF453035u);
    EXPECT_EQ(icon[1].pixels[0] >> 24, 0u) << "a clear corner";
}

// The layer's own icon: a framed window with a blue title bar, on a clear ground.
TEST_F(IconTest, BuiltInIconIsAWindow) {
    const std::vector<layer::IconImage> icon = WindowIcon();
    ASSERT_EQ(icon.size(), 2u);
    struct Pixel {
        int image, x, y;
        std::uint32_t argb;
    };
    constexpr Pixel kPixels[] = {
        {0, 0, 0, 0x00000000}, {0, 1, 1, 0xFF404040}, {0, 8, 3, 0xFF2060C0}, {0, 8, 8, 0xFFFFFFFF},
        {0, 14, 14, 0xFF404040}, {0, 15, 15, 0x00000000},
        {1, 1, 1, 0x00000000}, {1, 2, 2, 0xFF404040}, {1, 16, 9, 0xFF2060C0}, {1, 16, 10, 0xFFFFFFFF},
        {1, 29, 16, 0xFF404040}, {1, 30, 30, 0x00000000},
    };
    for (const Pixel& p : kPixels) {
        const layer::IconImage& image = icon[static_cast<std::size_t>(p.image)];
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(p.y) * image.width + p.x], p.argb)
            << "image " << p.image << " at " << p.x << "," << p.y;
    }
}

}  // namespace
