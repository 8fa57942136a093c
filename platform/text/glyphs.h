// Glyph drawing: a text's glyphs into pixels (glyphs.cpp).
#pragma once

#include "pixels.h"

#include <cstdint>
#include <string_view>

namespace layer {

struct SizedFace;

// One line of text as TextOutA draws it: the top-left corner of its first
// cell, its face, its colour and whether its cells are filled first.
struct TextRun {
    int x = 0;
    int y = 0;
    const SizedFace* font = nullptr;
    std::uint32_t rgb = 0;
    bool opaque = false;  // OPAQUE background mode
};

// What a text drew: the pixels it wrote, the cell box filled in OPAQUE mode,
// and the bounds of the glyphs blended.
struct TextDrawn {
    Box touched;
    Box cells;
    Box glyphs;
};

// Draws run, of the bytes text, into view.
TextDrawn DrawText(const PixelView& view, const TextRun& run, std::string_view text);

// Once a run: the player learns that the texts of font cannot be drawn as meant.
void TellLacking(const SizedFace& font);

}  // namespace layer
