// Glyph drawing: each character's glyph rendered once by FreeType and kept, then
// filled and blended into a bitmap's or the window's pixels; see glyphs.h.
#include "glyphs.h"

#include "cp932.h"
#include "fonts.h"
#include "notice.h"

#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

namespace layer {
namespace {

constexpr std::uint32_t kCellBackground = 0xFFFFFF;

struct State {
    bool toldLacking = false;
};

State s;

// Fully covered stretches at least kMinFill pixels long are filled; shorter
// ones, and blank stretches shorter than kMinGap, cost less blended with their
// neighbours than painted apart.
constexpr int kMinFill = 8;
constexpr int kMinGap = 4;

int StretchEnd(const std::uint8_t* row, int x, int width, std::uint8_t value) {
    while (x < width && row[x] == value) ++x;
    return x;
}

void AddSpans(Glyph& glyph, int r, const std::uint8_t* row) {
    const int width = glyph.width;
    for (int x = StretchEnd(row, 0, width, 0); x < width; x = StretchEnd(row, x, width, 0)) {
        const int solid = StretchEnd(row, x, width, 255);
        if (solid - x >= kMinFill) {
            glyph.spans.push_back({r, x, solid - x, true, 0});
            x = solid;
            continue;
        }
        const int begin = x;
        int end = x;  // past the last covered pixel taken in
        while (x < width) {
            if (row[x] == 0) {
                const int blank = StretchEnd(row, x, width, 0);
                if (blank - x >= kMinGap || blank == width) break;
                x = blank;
            } else if (row[x] == 255) {
                const int fill = StretchEnd(row, x, width, 255);
                if (fill - x >= kMinFill) break;
                x = end = fill;
            } else {
                x = end = x + 1;
            }
        }
        // Blending goes four pixels at a time, so the span is padded with
        // pixels of no coverage to a multiple of four, past the ink if need be.
        const int length = (end - begin + 3) / 4 * 4;
        glyph.spans.push_back({r, begin, length, false, static_cast<std::uint32_t>(glyph.coverage.size())});
        for (int i = begin; i < end; ++i) glyph.coverage.push_back(row[i] ? row[i] * 0x010101u | 0xFF000000u : 0);
        glyph.coverage.resize(glyph.coverage.size() + static_cast<std::size_t>(length - (end - begin)), 0);
        x = end;
    }
}

void Render(const SizedFace& font, char32_t code, Glyph& glyph) {
    FT_Face face = font.face;
    const FT_UInt index = code == kNoCharacter ? 0 : FT_Get_Char_Index(face, code);
    glyph.lacking = code != kNoCharacter && index == 0;
    if (FT_Activate_Size(font.size) != 0) return;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (font.embolden) FT_GlyphSlot_Embolden(slot);
    glyph.advance = std::max(0, static_cast<int>((slot->advance.x + 32) >> 6));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
    glyph.left = slot->bitmap_left;
    glyph.top = font.ascent - slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    const unsigned char* top =
        bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(bitmap.pitch) * (glyph.rows - 1);
    for (int r = 0; r < glyph.rows; ++r) AddSpans(glyph, r, top + static_cast<std::ptrdiff_t>(r) * bitmap.pitch);
}

const Glyph& GlyphOf(const SizedFace& font, char32_t code) {
    auto [entry, fresh] = font.glyphs.try_emplace(code);
    if (fresh) Render(font, code, entry->second);
    return entry->second;
}

// Four pixels' channels, and their coverages, widened to 16-bit lanes: GCC's
// and clang's vector types, which become SSE2 or NEON instructions.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using SignedLanes = std::int16_t __attribute__((vector_size(16)));

// std::bit_cast, which the C++ library of the web build lacks.
template <class To, class From>
To BitCast(const From& from) {
    return __builtin_bit_cast(To, from);
}

// out = d + (c - d) * a / 255 in each lane, the quotient truncated toward
// zero: a 0 keeps d, a 255 gives c. |c - d| * a fits a lane, and for x up to
// 255 * 255, x / 255 is (x + x / 256 + 1) / 256.
Lanes BlendLanes(Lanes d, Lanes c, Lanes a) {
    const Lanes diff = c - d;
    // All ones where the colour lies below the pixel.
    const Lanes down = BitCast<Lanes>(BitCast<SignedLanes>(diff) >> 15);
    const Lanes x = ((diff ^ down) - down) * a;
    const Lanes share = (x + (x >> 8) + 1) >> 8;
    return d + ((share ^ down) - down);
}

void Blend4(std::uint32_t* pixels, const std::uint32_t* coverage, Lanes colour) {
    Bytes p;
    Bytes a;
    std::memcpy(&p, pixels, sizeof p);
    std::memcpy(&a, coverage, sizeof a);
    const Bytes zero{};
    const Lanes low = BlendLanes(
        BitCast<Lanes>(__builtin_shufflevector(p, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
        colour,
        BitCast<Lanes>(__builtin_shufflevector(a, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)));
    const Lanes high = BlendLanes(
        BitCast<Lanes>(__builtin_shufflevector(p, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)),
        colour,
        BitCast<Lanes>(__builtin_shufflevector(a, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)));
    p = __builtin_shufflevector(BitCast<Bytes>(low), BitCast<Bytes>(high), 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                18, 20, 22, 24, 26, 28, 30);
    std::memcpy(pixels, &p, sizeof p);
}

void BlendSpan(std::uint32_t* pixels, const std::uint32_t* coverage, int count, Lanes colour) {
    int i = 0;
    for (; i + 4 <= count; i += 4) Blend4(pixels + i, coverage + i, colour);
    if (i == count) return;
    // The last one to three pixels go through a copy, so nothing past the span is touched.
    std::uint32_t tail[4] = {};
    std::uint32_t tailCoverage[4] = {};
    std::copy(pixels + i, pixels + count, tail);
    std::copy(coverage + i, coverage + count, tailCoverage);
    Blend4(tail, tailCoverage, colour);
    std::copy(tail, tail + (count - i), pixels + i);
}

// The part of [left, left + width) x [top, top + height) inside view; positions
// are 64-bit because a long text's pen runs far past any bitmap.
Box ClipTo(const PixelView& view, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(left + width, view.width);
    const std::int64_t b = std::min<std::int64_t>(top + height, view.height);
    if (r <= l || b <= t) return {};
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)};
}

Box DrawGlyph(const PixelView& view, std::int64_t x, std::int64_t y, const Glyph& glyph, std::uint32_t rgb) {
    const std::int64_t left = x + glyph.left;
    const std::int64_t top = y + glyph.top;
    const Box box = ClipTo(view, left, top, glyph.width, glyph.rows);
    if (box.Empty()) return box;
    // Within the clipped box, offsets from the glyph's corner fit an int.
    const int clipLeft = static_cast<int>(box.left - left);
    // A blended span's padding may reach past the glyph's box, not past the view.
    const int clipRight = static_cast<int>(std::min<std::int64_t>(view.width - left, glyph.width + 3));
    const int clipTop = static_cast<int>(box.top - top);
    const int clipBottom = static_cast<int>(box.bottom - top);
    const std::uint16_t blue = rgb & 0xFF, green = rgb >> 8 & 0xFF, red = rgb >> 16 & 0xFF;
    const Lanes colour{blue, green, red, 0, blue, green, red, 0};
    for (const GlyphSpan& span : glyph.spans) {
        if (span.row < clipTop || span.row >= clipBottom) continue;
        const int from = std::max(span.start, clipLeft);
        const int to = std::min(span.start + span.length, clipRight);
        if (from >= to) continue;
        std::uint32_t* pixels = view.Row(static_cast<int>(top + span.row)) + (left + from);
        if (span.solid) {
            std::fill(pixels, pixels + (to - from), rgb);
        } else {
            BlendSpan(pixels, glyph.coverage.data() + span.coverage + (from - span.start), to - from, colour);
        }
    }
    return box;
}

std::int64_t TextWidth(const SizedFace& font, const unsigned char* bytes, std::size_t count) {
    std::int64_t width = 0;
    for (std::size_t i = 0; i < count;) {
        const Cp932Char c = DecodeCp932(bytes + i, count - i);
        i += static_cast<std::size_t>(c.length);
        width += GlyphOf(font, c.code).advance;
    }
    return width;
}

}  // namespace

TextDrawn DrawText(const PixelView& view, const TextRun& run, std::string_view text) {
    const SizedFace& font = *run.font;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    TextDrawn drawn;
    if (run.opaque) {
        drawn.cells = ClipTo(view, run.x, run.y, TextWidth(font, bytes, length), font.height);
        const Box& cell = drawn.cells;
        for (int row = cell.top; row < cell.bottom; ++row) {
            std::fill(view.Row(row) + cell.left, view.Row(row) + cell.right, kCellBackground);
        }
    }
    std::int64_t pen = run.x;
    for (std::size_t i = 0; i < length;) {
        const Cp932Char c = DecodeCp932(bytes + i, length - i);
        i += static_cast<std::size_t>(c.length);
        const Glyph& glyph = GlyphOf(font, c.code);
        if (glyph.lacking) TellLacking(font);
        drawn.glyphs = Union(drawn.glyphs, DrawGlyph(view, pen, run.y, glyph, run.rgb));
        pen += glyph.advance;
    }
    drawn.touched = Union(drawn.cells, drawn.glyphs);
    return drawn;
}

void TellLacking(const SizedFace& font) {
    if (s.toldLacking) return;
    s.toldLacking = true;
    const std::string face = font.asked.empty() ? "the system font" : "the typeface \"" + font.asked + "\"";
    TellPlayer("no installed font can draw the texts asked for in " + face +
               ", so they show as boxes or not at all; the Debian package fonts-noto-cjk has a font that draws them");
}

}  // namespace layer
