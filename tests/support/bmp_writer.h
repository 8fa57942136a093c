// Writes bitmap files (BMP) in every form the layer reads, for tests and the fuzz corpus.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravon_test::bmp {

// A picture as the layer holds one: 0x00RRGGBB pixels, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class Header { Core, Info, V4, V5 };
enum class Coding { Rgb, Rle8, Rle4, BitFields };

// One way of storing a picture. Indexed forms (depth 8 or less) need a picture of at
// most 2^depth colours; forms with channels narrower than 8 bits keep a colour only
// if its channels are those bits repeated (0x00, 0x42, 0x84, 0xFF for 5 bits).
struct Form {
    const char* name = "";
    Header header = Header::Info;
    int depth = 24;
    Coding coding = Coding::Rgb;
    bool topDown = false;
    // The colour table holds just the picture's colours, counted in biClrUsed.
    bool shortPalette = false;
    // Red, green and blue masks for Coding::BitFields.
    std::array<std::uint32_t, 3> masks = {};
};

inline constexpr Form kForms[] = {
    {.name = "core-1", .header = Header::Core, .depth = 1},
    {.name = "core-4", .header = Header::Core, .depth = 4},
    {.name = "core-8", .header = Header::Core, .depth = 8},
    {.name = "core-24", .header = Header::Core, .depth = 24},
    {.name = "info-1", .depth = 1},
    {.name = "info-4", .depth = 4},
    {.name = "info-8", .depth = 8},
    {.name = "info-16", .depth = 16},
    {.name = "info-24", .depth = 24},
    {.name = "info-32", .depth = 32},
    {.name = "info-1-short", .depth = 1, .shortPalette = true},
    {.name = "info-4-short", .depth = 4, .shortPalette = true},
    {.name = "info-8-short", .depth = 8, .shortPalette = true},
    {.name = "info-1-topdown", .depth = 1, .topDown = true},
    {.name = "info-4-topdown", .depth = 4, .topDown = true},
    {.name = "info-8-topdown", .depth = 8, .topDown = true},
    {.name = "info-16-topdown", .depth = 16, .topDown = true},
    {.name = "info-24-topdown", .depth = 24, .topDown = true},
    {.name = "info-32-topdown", .depth = 32, .topDown = true},
    {.name = "info-rle8", .depth = 8, .coding = Coding::Rle8},
    {.name = "info-rle4", .depth = 4, .coding = Coding::Rle4},
    {.name = "info-rle8-short", .depth = 8, .coding = Coding::Rle8, .shortPalette = true},
    {.name = "info-rle4-short", .depth = 4, .coding = Coding::Rle4, .shortPalette = true},
    {.name = "info-16-565", .depth = 16, .coding = Coding::BitFields,
     .masks = {0xF800, 0x07E0, 0x001F}},
    {.name = "info-16-555", .depth = 16, .coding = Coding::BitFields,
     .masks = {0x7C00, 0x03E0, 0x001F}},
    {.name = "info-16-565-topdown", .depth = 16, .coding = Coding::BitFields, .topDown = true,
     .masks = {0xF800, 0x07E0, 0x001F}},
    {.name = "info-32-888", .depth = 32, .coding = Coding::BitFields,
     .masks = {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {.name = "info-32-bgr", .depth = 32, .coding = Coding::BitFields,
     .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}},
    {.name = "info-32-101010", .depth = 32, .coding = Coding::BitFields,
     .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {.name = "v4-8", .header = Header::V4, .depth = 8},
    {.name = "v4-24", .header = Header::V4, .depth = 24},
    {.name = "v4-rle4", .header = Header::V4, .depth = 4, .coding = Coding::Rle4},
    {.name = "v4-16-565", .header = Header::V4, .depth = 16, .coding = Coding::BitFields,
     .masks = {0xF800, 0x07E0, 0x001F}},
    {.name = "v5-8-short", .header = Header::V5, .depth = 8, .shortPalette = true},
    {.name = "v5-24-topdown", .header = Header::V5, .depth = 24, .topDown = true},
    {.name = "v5-32", .header = Header::V5, .depth = 32},
    {.name = "v5-rle8", .header = Header::V5, .depth = 8, .coding = Coding::Rle8},
    {.name = "v5-32-888", .header = Header::V5, .depth = 32, .coding = Coding::BitFields,
     .masks = {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {.name = "v5-32-bgr-topdown", .header = Header::V5, .depth = 32,
     .coding = Coding::BitFields, .topDown = true,
     .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}},
};

// Five by three, fifteen colours, no two alike, so that a flipped, shifted or
// mis-strided picture never matches; every channel is exact in 5 bits, green also in 6.
inline Picture ColourPicture() {
    return {5, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000,
                   0x84FF21, 0x4200C6, 0xC600E7, 0x21FF84, 0xFF0063,
                   0x00FFFF, 0xE70042, 0x63FF00, 0xA500A5, 0x8400FF}};
}

// Five by three in two colours, neither black nor white, with runs for RLE.
inline Picture TwoColourPicture() {
    constexpr std::uint32_t a = 0x84FF21;
    constexpr std::uint32_t b = 0x4200C6;
    return {5, 3, {a, a, a, b, b,
                   a, b, b, b, b,
                   a, a, b, a, a}};
}

// The picture's colours in the order they first appear: its colour table.
inline std::vector<std::uint32_t> Colours(const Picture& picture) {
    std::vector<std::uint32_t> colours;
    for (const std::uint32_t pixel : picture.pixels) {
        if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
            colours.push_back(pixel);
        }
    }
    return colours;
}

// Whether form can store picture exactly as far as colour count goes.
inline bool Holds(const Form& form, const Picture& picture) {
    return form.depth > 8 || Colours(picture).size() <= (std::size_t{1} << form.depth);
}

namespace detail {

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t Field(std::uint32_t channel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int bits = std::popcount(mask);
    const std::uint32_t value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return value << std::countr_zero(mask);
}

inline std::uint32_t Pack(std::uint32_t rgb, const std::array<std::uint32_t, 3>& masks) {
    return Field(rgb >> 16 & 0xFF, masks[0]) | Field(rgb >> 8 & 0xFF, masks[1]) |
           Field(rgb & 0xFF, masks[2]);
}

// One row of colour-table indices as RLE8 or RLE4 codes: runs where neighbours
// repeat, absolute mode for three or more that do not, single runs otherwise.
inline void RleRow(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& row,
                   int depth) {
    const std::size_t n = row.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && row[i + run] == row[i] && run < 255) ++run;
        if (run >= 2) {
            const std::uint32_t value = depth == 8 ? row[i] : row[i] << 4 | row[i];
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(static_cast<std::uint8_t>(value));
            i += run;
            continue;
        }
        std::size_t length = 1;
        while (i + length < n && length < 255 &&
               (i + length + 1 == n || row[i + length] != row[i + length + 1])) {
            ++length;
        }
        if (length < 3) {
            out.push_back(1);
            out.push_back(static_cast<std::uint8_t>(depth == 8 ? row[i] : row[i] << 4));
            ++i;
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(length));
        const std::size_t start = out.size();
        for (std::size_t k = 0; k < length; ++k) {
            if (depth == 8) {
                out.push_back(static_cast<std::uint8_t>(row[i + k]));
            } else if (k % 2 == 0) {
                out.push_back(static_cast<std::uint8_t>(row[i + k] << 4));
            } else {
                out.back() = static_cast<std::uint8_t>(out.back() | row[i + k]);
            }
        }
        if ((out.size() - start) % 2 != 0) out.push_back(0);
        i += length;
    }
}

}  // namespace detail

// The bytes of a bitmap file holding picture in the given form.
inline std::vector<std::uint8_t> WriteBmp(const Picture& picture, const Form& form) {
    using namespace detail;
    const std::vector<std::uint32_t> colours = Colours(picture);
    const bool indexed = form.depth <= 8;
    const std::uint32_t tableSize =
        !indexed ? 0
        : form.shortPalette && form.header != Header::Core
            ? static_cast<std::uint32_t>(colours.size())
            : 1u << form.depth;
    const auto indexOf = [&](std::uint32_t pixel) {
        return static_cast<std::uint32_t>(std::find(colours.begin(), colours.end(), pixel) -
                                          colours.begin());
    };

    std::vector<std::uint8_t> bits;
    if (form.coding == Coding::Rle8 || form.coding == Coding::Rle4) {
        for (int y = picture.height - 1; y >= 0; --y) {
            std::vector<std::uint32_t> row;
            for (int x = 0; x < picture.width; ++x) {
                row.push_back(indexOf(picture.pixels[y * picture.width + x]));
            }
            RleRow(bits, row, form.depth);
            bits.push_back(0);
            bits.push_back(y == 0 ? 1 : 0);
        }
    } else {
        const std::array<std::uint32_t, 3> masks =
            form.coding == Coding::BitFields ? form.masks
            : form.depth == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                               : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
        const std::size_t stride = (static_cast<std::size_t>(picture.width) * form.depth + 31) / 32 * 4;
        for (int r = 0; r < picture.height; ++r) {
            const int y = form.topDown ? r : picture.height - 1 - r;
            std::vector<std::uint8_t> row(stride, 0);
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t pixel = picture.pixels[y * picture.width + x];
                if (indexed) {
                    const std::size_t bit = static_cast<std::size_t>(x) * form.depth;
                    row[bit / 8] = static_cast<std::uint8_t>(
                        row[bit / 8] | indexOf(pixel) << (8 - form.depth - bit % 8));
                } else if (form.depth == 16) {
                    const std::uint32_t value = Pack(pixel, masks);
                    row[2 * x] = static_cast<std::uint8_t>(value);
                    row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
                } else if (form.depth == 24) {
                    row[3 * x] = static_cast<std::uint8_t>(pixel);
                    row[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
                    row[3 * x + 2] = static_cast<std::uint8_t>(pixel >> 16);
                } else {
                    const std::uint32_t value = Pack(pixel, masks);
                    for (int i = 0; i < 4; ++i) {
                        row[4 * x + i] = static_cast<std::uint8_t>(value >> (8 * i));
                    }
                }
            }
            bits.insert(bits.end(), row.begin(), row.end());
        }
    }

    std::vector<std::uint8_t> out = {'B', 'M'};
    Put32(out, 0);  // file size, set below
    Put32(out, 0);
    Put32(out, 0);  // pixel offset, set below
    if (form.header == Header::Core) {
        Put32(out, 12);
        Put16(out, static_cast<std::uint32_t>(picture.width));
        Put16(out, static_cast<std::uint32_t>(picture.height));
        Put16(out, 1);
        Put16(out, static_cast<std::uint32_t>(form.depth));
    } else {
        const std::uint32_t coding = static_cast<std::uint32_t>(form.coding);
        Put32(out, form.header == Header::Info ? 40 : form.header == Header::V4 ? 108 : 124);
        Put32(out, static_cast<std::uint32_t>(picture.width));
        Put32(out, static_cast<std::uint32_t>(form.topDown ? -picture.height : picture.height));
        Put16(out, 1);
        Put16(out, static_cast<std::uint32_t>(form.depth));
        Put32(out, coding);
        Put32(out, static_cast<std::uint32_t>(bits.size()));
        Put32(out, 2835);  // 72 dots an inch
        Put32(out, 2835);
        Put32(out, form.shortPalette ? tableSize : 0);
        Put32(out, 0);
        const bool masksFollow = form.coding == Coding::BitFields;
        if (form.header != Header::Info || masksFollow) {
            for (const std::uint32_t mask : form.masks) Put32(out, masksFollow ? mask : 0);
        }
        if (form.header != Header::Info) {
            Put32(out, 0);           // alpha mask
            Put32(out, 0x73524742);  // 'sRGB'
            out.resize(out.size() + 36 + 12, 0);  // end points and gamma
        }
        if (form.header == Header::V5) {
            Put32(out, 4);  // picture rendering intent
            Put32(out, 0);  // no profile
            Put32(out, 0);
            Put32(out, 0);
        }
    }
    for (std::uint32_t i = 0; i < tableSize; ++i) {
        const std::uint32_t colour = i < colours.size() ? colours[i] : 0;
        out.push_back(static_cast<std::uint8_t>(colour));
        out.push_back(static_cast<std::uint8_t>(colour >> 8));
        out.push_back(static_cast<std::uint8_t>(colour >> 16));
        if (form.header != Header::Core) out.push_back(0);
    }
    Set32(out, 10, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), bits.begin(), bits.end());
    Set32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace kestravon_test::bmp
