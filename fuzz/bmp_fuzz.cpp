// Fuzz target: DecodeBmp on any bytes stays inside them and, when it accepts them, gives a sound image.
#include "bmp_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// An RLE image of a few bytes may rightly fill up to kMaxBitmapBytes with black, and
// a run that spends its time clearing memory finds nothing. Images this large are
// left out unless they are over the limit, where the decoder must refuse them early.
constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 16;

std::int64_t Field(const std::uint8_t* data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{data[at + i]} << (8 * i);
    return bytes == 2 ? value : static_cast<std::int32_t>(value);
}

// The pixel count the headers declare, read as the decoder reads it; 0 if unknown.
std::uint64_t DeclaredPixels(const std::uint8_t* data, std::size_t size) {
    if (size < 26) return 0;
    const bool core = Field(data, 14, 4) == 12;
    const std::int64_t width = Field(data, 18, core ? 2 : 4);
    const std::int64_t height = Field(data, core ? 20 : 22, core ? 2 : 4);
    return static_cast<std::uint64_t>(std::llabs(width)) * static_cast<std::uint64_t>(std::llabs(height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t pixels = DeclaredPixels(data, size);
    if (pixels > kMaxFuzzPixels && pixels <= layer::kMaxBitmapBytes / sizeof(std::uint32_t)) {
        return -1;
    }
    layer::BitmapData image;
    if (!layer::DecodeBmp(data, size, image)) return 0;
    const bool sound = image.width > 0 && image.height > 0 &&
                       image.pixels.size() == static_cast<std::size_t>(image.width) * image.height &&
                       image.pixels.size() <= kMaxFuzzPixels;
    if (!sound) __builtin_trap();
    for (const std::uint32_t pixel : image.pixels) {
        if (pixel > 0x00FFFFFF) __builtin_trap();
    }
    return 0;
}
