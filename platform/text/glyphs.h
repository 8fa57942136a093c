// Glyph drawing: a text's glyphs into pixels (glyphs.cpp).
#pragma once

#include "deferred.h"
#include "pixels.h"

#include <string_view>

namespace layer {

struct BitmapData;
struct SizedFace;

// What a text drew: the pixels it wrote, and its parts for the frame repeat (the
// cell box filled in OPAQUE mode, the glyphs blended).
struct TextDrawn {
    Box touched;
    deferred::Effect effect;
};

// Draws the text call, of the bytes text, into view.
TextDrawn DrawText(const PixelView& view, const deferred::Call& call, std::string_view text);

// Draws the text call, of the bytes text, into target and reports it to the
// change tracking; what it did, for the frame repeat (deferred.h).
deferred::Effect DrawTextInto(BitmapData& target, const deferred::Call& call, std::string_view text);

// Once a run: the player learns that the texts of font cannot be drawn as meant.
void TellLacking(const SizedFace& font);

}  // namespace layer
