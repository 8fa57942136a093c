// The layer's BMP decoder, apart from LoadImageA so that the fuzz target links it alone.
#pragma once

#include "bitmap.h"

#include <cstddef>
#include <cstdint>

namespace layer {

// Called by LoadImageA with the whole of a file's bytes, and by the fuzz target.
// True with the image in out: its own width and height, the file's depth in
// bitsPerPixel, pixels top-down as 0x00RRGGBB. False, with out untouched, for
// anything that is not a bitmap file the layer reads; never reads outside
// [data, data + size) and never allocates more than kMaxBitmapBytes.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, BitmapData& out);

}  // namespace layer
