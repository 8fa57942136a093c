// 8-bit binary PPM screenshots, as ImageMagick's convert writes them, for the
// checks of what the game's window shows (tests/e2e/frame_check.cpp) and the
// measuring of blurred blocks (bench/measure/blur_count.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace ppm {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
};

inline bool ReadPpm(const char* path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&in]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int value = -1;
        in >> value;
        return value;
    };
    image.width = number();
    image.height = number();
    const int maxValue = number();
    in.get();
    if (!in || magic != "P6" || image.width <= 0 || image.height <= 0 || maxValue != 255) {
        std::cerr << path << ": not an 8-bit binary PPM\n";
        return false;
    }
    image.bytes.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    if (!in) {
        std::cerr << path << ": short pixel data\n";
        return false;
    }
    return true;
}

}  // namespace ppm
