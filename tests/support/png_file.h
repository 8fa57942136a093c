// Reads and writes frames as 8-bit RGB PNG files, for the golden-frame test.
#pragma once

#include "frames.h"

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestravon_test {

// The frame in the file at path, or an empty one (width 0) with the reason in error.
inline Frame ReadPng(const std::string& path, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return {};
    }
    Frame f{static_cast<int>(image.width), std::vector<std::uint32_t>(image.width * image.height)};
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    }
    return f;
}

// Writes the frame to path; false with the reason in error when that fails.
inline bool WritePng(const std::string& path, const Frame& f, std::string* error) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(f.pixels.size() * 3);
    for (const std::uint32_t p : f.pixels) {
        bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        bytes.push_back(static_cast<std::uint8_t>(p));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(f.width);
    image.height = static_cast<png_uint_32>(f.pixels.size() / f.width);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    return true;
}

}  // namespace kestravon_test
