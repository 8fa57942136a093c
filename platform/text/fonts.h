// The faces a font request is drawn with: each request matched to a face once,
// scaled once, and its glyphs rendered once and kept for the run (fonts.cpp).
#pragma once

#include "win32_layer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace layer {

// A cell height of 0 asks for this one.
constexpr int kDefaultHeight = 16;

// A stretch of one glyph row, filled with the text colour where every pixel
// is fully covered, else blended pixel by pixel; a blended span may hold
// pixels with no coverage, which blending leaves as they were. Pixels in no
// span have no coverage.
struct GlyphSpan {
    int row;
    int start;
    int length;
    bool solid;
    std::uint32_t coverage;  // a blended span's first word in Glyph::coverage
};

struct Glyph {
    int left = 0;  // ink's offset from the pen position
    int top = 0;   // ink's offset from the top of the cell
    int width = 0;
    int rows = 0;
    int advance = 0;
    bool lacking = false;  // the face has no glyph for the character
    std::vector<GlyphSpan> spans;
    // For each pixel of the blended spans, its coverage in each channel's byte
    // of a pixel word; the fourth byte is 255 where there is coverage, so that
    // a drawn pixel's top byte comes out 0.
    std::vector<std::uint32_t> coverage;
};

// A face scaled to one cell height, with the glyphs rendered at it so far.
struct SizedFace {
    FT_Face face = nullptr;  // null: nothing matched, and texts draw nothing
    FT_Size size = nullptr;  // this cell height's scaling of face
    bool embolden = false;
    int height = 0;  // cell height
    int ascent = 0;  // from the cell's top to the baseline
    std::string asked;  // the face name asked for, in UTF-8
    mutable std::unordered_map<char32_t, Glyph> glyphs;  // kept by glyphs.cpp
};

struct FontRequest {
    std::string_view face;  // code page 932
    int height;             // the cell height, or the em height when negative
    int weight;
    DWORD charSet;
};

// The scaled face of request, kept for the run.
const SizedFace* SizedFaceOf(const FontRequest& request);
// A new device context's font: a regular Japanese face with a 16-pixel cell.
const SizedFace& DefaultFace();

}  // namespace layer
