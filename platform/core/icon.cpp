// The stock application icon: the program's installed icon, read from PNG files
// of the hicolor icon theme, or the layer's own.
//
// Limits: only square sizes of the theme's NxN folders from 16 to 512 pixels
// are read; a file that does not decode, or is not the size of its folder, is
// left out. Scalable (SVG) icons and other themes are not looked at.
#include "stock_icon.h"

#include <dirent.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace layer {
namespace {

constexpr int kMinIconSize = 16;
constexpr int kMaxIconSize = 512;

// The layer's own icon at size pixels: a window with a dark frame, a blue
// title bar and a white client area, on a transparent ground.
IconImage BuiltIn(int size) {
    constexpr std::uint32_t kClear = 0x00000000, kFrame = 0xFF404040, kTitle = 0xFF2060C0, kClient = 0xFFFFFFFF;
    const int margin = size / 16;
    const int last = size - 1 - margin;
    const int titleEnd = margin + size / 4;  // the first row below the title bar
    IconImage image{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, kClear)};
    for (int y = margin; y <= last; ++y) {
        for (int x = margin; x <= last; ++x) {
            const bool edge = x == margin || x == last || y == margin || y == last;
            image.pixels[static_cast<std::size_t>(y) * size + x] = edge ? kFrame : y < titleEnd ? kTitle : kClient;
        }
    }
    return image;
}

// The PNG file's pixels, when it decodes to a square of size pixels.
bool ReadPng(const std::string& file, int size, IconImage& out) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
    if (png.width != static_cast<png_uint_32>(size) || png.height != static_cast<png_uint_32>(size)) {
        png_image_free(&png);
        return false;
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine, ARGB ones on a big-endian one.
    png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    IconImage image{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    out = std::move(image);
    return true;
}

// The sizes of name in the hicolor theme of one data folder, smallest first.
std::vector<IconImage> ThemeIcons(const std::string& dataFolder, const std::string& name) {
    std::vector<IconImage> images;
    const std::string theme = dataFolder + "/icons/hicolor";
    DIR* dir = opendir(theme.c_str());
    if (!dir) return images;
    while (const dirent* entry = readdir(dir)) {
        int width = 0, height = 0;
        char rest = 0;
        if (std::sscanf(entry->d_name, "%dx%d%c", &width, &height, &rest) != 2 || width != height ||
            width < kMinIconSize || width > kMaxIconSize) {
            continue;
        }
        IconImage image;
        if (ReadPng(theme + "/" + entry->d_name + "/apps/" + name + ".png", width, image)) {
            images.push_back(std::move(image));
        }
    }
    closedir(dir);
    std::sort(images.begin(), images.end(), [](const IconImage& a, const IconImage& b) { return a.width < b.width; });
    return images;
}

// The XDG data folders in their order, then the share folder of each folder
// the program lies under, nearest first: an install under any prefix has its
// icons there.
std::vector<std::string> DataFolders(const std::string& program) {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home) {
        folders.emplace_back(home);
    } else if (user && *user) {
        folders.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t slash = program.rfind('/'); slash != std::string::npos && slash > 0;
         slash = program.rfind('/', slash - 1)) {
        folders.push_back(program.substr(0, slash) + "/share");
    }
    return folders;
}

std::string ProgramFile() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace

std::vector<IconImage> ApplicationIcon() {
    const std::string program = ProgramFile();
    const std::string name = program.substr(program.rfind('/') + 1);
    if (!name.empty()) {
        for (const std::string& folder : DataFolders(program)) {
            std::vector<IconImage> images = ThemeIcons(folder, name);
            if (!images.empty()) return images;
        }
    }
    return {BuiltIn(16), BuiltIn(32)};
}

}  // namespace layer
