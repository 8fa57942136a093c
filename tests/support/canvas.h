// A memory device context with a colour bitmap of its own, for drawing tests.
#pragma once

#include "objects.h"

#include <cstdint>
#include <set>
#include <utility>

namespace kestravon_test {

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill = 0, int bitsPerPixel = 32) {
        layer::BitmapData data;
        data.width = width;
        data.height = height;
        data.bitsPerPixel = bitsPerPixel;
        data.pixels.assign(static_cast<std::size_t>(width) * height, fill);
        bitmap = layer::AddBitmap(std::move(data));
        dc = CreateCompatibleDC(nullptr);
        initial = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, initial);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    std::uint32_t At(int x, int y) const { return layer::FindBitmap(bitmap)->View().Row(y)[x]; }
    layer::PixelView View() const { return layer::FindBitmap(bitmap)->View(); }

    // The pixels that hold the given value.
    std::set<std::pair<int, int>> Where(std::uint32_t rgb) const {
        std::set<std::pair<int, int>> found;
        const layer::PixelView v = View();
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if (v.Row(y)[x] == rgb) found.insert({x, y});
        return found;
    }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ initial;
};

}  // namespace kestravon_test
