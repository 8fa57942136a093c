// Decodes Windows bitmap files (BMP) into the layer's pixel layout.
//
// Implements DecodeBmp (bmp_decode.h), which reads:
//   headers  the 12-byte core header and the 40, 108 and 124-byte info headers
//   depths   1, 4 and 8 bits a pixel through a colour table; 16, 24 and 32 bits
//   coding   uncompressed, RLE8, RLE4 and bit fields (three masks after a 40-byte
//            header, or the masks inside a 108 or 124-byte one)
//   rows     bottom-up, or top-down for a negative height (uncompressed only)
// Limits:
//   - width * height * 4 is at most kMaxBitmapBytes, checked before anything is
//     allocated; uncompressed pixel data must be in the file before it is.
//   - Pixel data starts at the file header's offset, which lies after the headers,
//     masks and colour table and inside the file.
//   - A colour table holds biClrUsed entries (2^depth when 0), never more than
//     2^depth; the core header's always holds 2^depth. A pixel index past the
//     table rejects the file.
//   - Every uncompressed row is in the file with its padding to 4 bytes.
//   - An RLE stream is biSizeImage bytes (the rest of the file when 0) and ends with
//     its end-of-bitmap code. A run that goes past the right edge is cut there (some
//     encoders code the row padding as pixels); a run above the top row, or a delta
//     or end of line that would leave the image, rejects the file. Pixels that
//     deltas, ends of line and the end of the bitmap skip stay 0, black.
//   - Each mask is one run of contiguous bits (an empty mask gives a channel of 0).
//     A channel wider than 8 bits keeps its top 8, a narrower one repeats its bits
//     (5-bit 0x1F becomes 0xFF, 0x10 becomes 0x84), as the default 5-5-5 of 16 bits.
//   - Alpha masks and colour-space fields play no part; the top byte is always 0.
//   - Anything else (JPEG or PNG coding, OS/2 2.x headers, 2 or 64 bits a pixel,
//     planes other than 1, an empty image) is rejected.
#include "bmp_decode.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace layer {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;
constexpr std::uint32_t kV5HeaderBytes = 124;
constexpr std::size_t kMaskBytes = 12;

constexpr std::uint32_t kCodingRgb = 0;
constexpr std::uint32_t kCodingRle8 = 1;
constexpr std::uint32_t kCodingRle4 = 2;
constexpr std::uint32_t kCodingBitFields = 3;

std::uint32_t U16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Blue, green, red in the file's byte order, as in colour tables and 24-bit pixels.
std::uint32_t Bgr(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

// A run of the file's bytes; every read is checked against it first.
struct Bytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    bool Holds(std::size_t offset, std::size_t count) const {
        return offset <= size && count <= size - offset;
    }
};

// One colour channel of a 16 or 32-bit pixel, taken to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    std::uint32_t Read(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8) return value >> (bits - 8);
        value <<= 8 - bits;
        for (int filled = bits; filled < 8; filled *= 2) value |= value >> filled;
        return value;
    }
};

bool MakeChannel(std::uint32_t mask, Channel& channel) {
    channel = {};
    if (mask == 0) return true;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) return false;
    channel = {mask, std::countr_zero(mask), std::popcount(mask)};
    return true;
}

// What the headers say, checked against the file.
struct Format {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int depth = 0;
    std::uint32_t coding = kCodingRgb;
    Channel red, green, blue;
    std::uint32_t palette[256] = {};
    std::uint32_t paletteSize = 0;
    std::size_t pixelOffset = 0;
    std::size_t rleBytes = 0;

    bool Rle() const { return coding == kCodingRle8 || coding == kCodingRle4; }

    std::uint32_t Pack(std::uint32_t pixel) const {
        return red.Read(pixel) << 16 | green.Read(pixel) << 8 | blue.Read(pixel);
    }
};

std::size_t RowBytes(int width, int depth) {
    return (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
}

bool ReadFormat(Bytes file, Format& f) {
    if (!file.Holds(0, kFileHeaderBytes + 4) || file.data[0] != 'B' || file.data[1] != 'M') {
        return false;
    }
    const std::size_t pixelOffset = U32(file.data + 10);
    const std::uint32_t headerBytes = U32(file.data + kFileHeaderBytes);
    if (headerBytes != kCoreHeaderBytes && headerBytes != kInfoHeaderBytes &&
        headerBytes != kV4HeaderBytes && headerBytes != kV5HeaderBytes) {
        return false;
    }
    if (!file.Holds(kFileHeaderBytes, headerBytes)) return false;
    const std::uint8_t* header = file.data + kFileHeaderBytes;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t colours = 0;
    std::uint32_t rleBytes = 0;
    std::size_t entryBytes = 4;
    if (headerBytes == kCoreHeaderBytes) {
        width = U16(header + 4);
        height = U16(header + 6);
        planes = U16(header + 8);
        f.depth = static_cast<int>(U16(header + 10));
        entryBytes = 3;
        if (f.depth != 1 && f.depth != 4 && f.depth != 8 && f.depth != 24) return false;
    } else {
        width = static_cast<std::int32_t>(U32(header + 4));
        height = static_cast<std::int32_t>(U32(header + 8));
        planes = U16(header + 12);
        f.depth = static_cast<int>(U16(header + 14));
        f.coding = U32(header + 16);
        rleBytes = U32(header + 20);
        colours = U32(header + 32);
        if (f.depth != 1 && f.depth != 4 && f.depth != 8 && f.depth != 16 && f.depth != 24 &&
            f.depth != 32) {
            return false;
        }
    }
    f.topDown = height < 0;
    if (f.topDown) height = -height;
    if (planes != 1 || width <= 0 || height == 0) return false;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        kMaxBitmapBytes / sizeof(std::uint32_t)) {
        return false;
    }
    f.width = static_cast<int>(width);
    f.height = static_cast<int>(height);

    switch (f.coding) {
    case kCodingRgb:
        break;
    case kCodingRle8:
        if (f.depth != 8 || f.topDown) return false;
        break;
    case kCodingRle4:
        if (f.depth != 4 || f.topDown) return false;
        break;
    case kCodingBitFields:
        if (f.depth != 16 && f.depth != 32) return false;
        break;
    default:
        return false;
    }

    std::size_t tableOffset = kFileHeaderBytes + headerBytes;
    std::uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (f.coding == kCodingBitFields) {
        // After a 40-byte header the masks follow it; the larger headers hold them at
        // the same place.
        const std::size_t maskOffset = kFileHeaderBytes + kInfoHeaderBytes;
        if (headerBytes == kInfoHeaderBytes) {
            if (!file.Holds(maskOffset, kMaskBytes)) return false;
            tableOffset += kMaskBytes;
        }
        for (std::size_t i = 0; i < 3; ++i) masks[i] = U32(file.data + maskOffset + 4 * i);
    } else if (f.depth == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (!MakeChannel(masks[0], f.red) || !MakeChannel(masks[1], f.green) ||
        !MakeChannel(masks[2], f.blue)) {
        return false;
    }

    if (f.depth <= 8) {
        const std::uint32_t most = 1u << f.depth;
        f.paletteSize = colours == 0 ? most : colours;
        if (f.paletteSize > most || !file.Holds(tableOffset, f.paletteSize * entryBytes)) {
            return false;
        }
        for (std::uint32_t i = 0; i < f.paletteSize; ++i) {
            f.palette[i] = Bgr(file.data + tableOffset + i * entryBytes);
        }
        tableOffset += f.paletteSize * entryBytes;
    }
    if (pixelOffset < tableOffset || pixelOffset > file.size) return false;
    f.pixelOffset = pixelOffset;

    const std::size_t available = file.size - pixelOffset;
    if (f.Rle()) {
        if (rleBytes > available) return false;
        f.rleBytes = rleBytes == 0 ? available : rleBytes;
    } else if (RowBytes(f.width, f.depth) * f.height > available) {
        return false;
    }
    return true;
}

// The colour-table index of pixel x in a row of 1, 4 or 8-bit pixels.
std::uint32_t IndexAt(const std::uint8_t* row, int x, int depth) {
    const std::size_t bit = static_cast<std::size_t>(x) * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

bool DecodeRows(const Format& f, const std::uint8_t* bits, std::uint32_t* pixels) {
    const std::size_t stride = RowBytes(f.width, f.depth);
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* src = bits + stride * (f.topDown ? y : f.height - 1 - y);
        std::uint32_t* dst = pixels + static_cast<std::size_t>(y) * f.width;
        switch (f.depth) {
        case 16:
            for (int x = 0; x < f.width; ++x) dst[x] = f.Pack(U16(src + 2 * x));
            break;
        case 24:
            for (int x = 0; x < f.width; ++x) dst[x] = Bgr(src + 3 * x);
            break;
        case 32:
            for (int x = 0; x < f.width; ++x) dst[x] = f.Pack(U32(src + 4 * x));
            break;
        default:
            for (int x = 0; x < f.width; ++x) {
                const std::uint32_t index = IndexAt(src, x, f.depth);
                if (index >= f.paletteSize) return false;
                dst[x] = f.palette[index];
            }
            break;
        }
    }
    return true;
}

bool DecodeRle(const Format& f, const std::uint8_t* data, std::uint32_t* pixels) {
    const Bytes stream{data, f.rleBytes};
    // y counts rows up from the bottom one, where the stream starts.
    int x = 0;
    int y = 0;
    // Some encoders code a row's padding too, so a run past the right edge is cut there.
    const auto put = [&](int count, auto indexOf) {
        if (y >= f.height) return false;
        const int drawn = std::min(count, f.width - x);
        std::uint32_t* dst = pixels + static_cast<std::size_t>(f.height - 1 - y) * f.width + x;
        for (int k = 0; k < drawn; ++k) {
            const std::uint32_t index = indexOf(k);
            if (index >= f.paletteSize) return false;
            dst[k] = f.palette[index];
        }
        x += drawn;
        return true;
    };
    std::size_t at = 0;
    while (stream.Holds(at, 2)) {
        const int count = data[at];
        const std::uint32_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            const auto indexOf = [&](int k) {
                return f.depth == 8 ? value : k % 2 == 0 ? value >> 4 : value & 0xF;
            };
            if (!put(count, indexOf)) return false;
        } else if (value == 0) {
            if (y >= f.height) return false;
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (!stream.Holds(at, 2)) return false;
            const int dx = data[at];
            const int dy = data[at + 1];
            at += 2;
            if (dx > f.width - x || dy > f.height - y) return false;
            x += dx;
            y += dy;
        } else {
            const int length = static_cast<int>(value);
            const std::size_t bytes = (static_cast<std::size_t>(length) * f.depth + 7) / 8;
            const std::size_t padded = bytes + bytes % 2;
            if (!stream.Holds(at, padded)) return false;
            const std::uint8_t* run = data + at;
            if (!put(length, [&](int k) { return IndexAt(run, k, f.depth); })) return false;
            at += padded;
        }
    }
    // The stream ended without its end-of-bitmap code: the file was cut short.
    return false;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, BitmapData& out) {
    Format f;
    if (data == nullptr || !ReadFormat({data, size}, f)) return false;
    BitmapData image;
    image.width = f.width;
    image.height = f.height;
    image.bitsPerPixel = f.depth;
    image.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
    const std::uint8_t* bits = data + f.pixelOffset;
    const bool ok = f.Rle() ? DecodeRle(f, bits, image.pixels.data())
                            : DecodeRows(f, bits, image.pixels.data());
    if (!ok) return false;
    out = std::move(image);
    return true;
}

}  // namespace layer
