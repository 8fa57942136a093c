// Fonts and text: the GDI calls; faces are matched in fonts.cpp, drawn in glyphs.cpp.
//
// Implements CreateFontA, SetBkMode, SetTextColor and TextOutA.
//
// Limits:
// - CreateFontA matches on the face name, the weight and the character set
//   alone: SHIFTJIS_CHARSET asks for a Japanese face, and "Noto Sans CJK JP"
//   follows the requested face, so a Japanese face name that is not installed
//   lands there. The pitch and family is ignored (FF_ROMAN would pick a serif);
//   so are width, escapement, orientation, italic, underline, strike-out,
//   precision and quality. A lighter face than asked for is emboldened.
// - A positive height is the cell height (ascent plus descent from the face's
//   OS/2 win metrics), a negative one the em height, 0 a 16-pixel cell. Heights
//   beyond kMaxHeight pixels either way make no font. An outline face is
//   realised at a whole number of pixels to the em, the one nearest to what
//   the cell height asks for; outlines and advances scale by it.
// - When fontconfig finds no face at all, the font is still made and its texts
//   draw nothing.
// - The first text of the run that draws nothing for want of a face, or that
//   holds a character the face lacks, says so on standard error, naming the
//   face asked for and a package whose font draws the game's texts.
// - A new device context's font (the stock SYSTEM_FONT) is a regular Japanese
//   sans-serif face with a 16-pixel cell.
// - TextOutA draws one line from the top-left corner of its first cell (the
//   default alignment; the current position is neither used nor moved), with
//   advances rounded to whole pixels and no kerning. Bytes that encode no
//   character and characters the face lacks draw the face's default glyph.
//   Coverage is antialiased grey blended towards the text colour, also on
//   monochrome bitmaps. OPAQUE fills the cell box white first: the background
//   colour a device context starts with, which nothing here changes.
// - SetTextColor takes the low 24 bits of a colour as red, green and blue.
//
// Texts into a bitmap go through its deferred list (deferred.h); DrawText()
// (glyphs.h) is their pixel work. Each text drawn is recorded as a run of the
// bitmap's or the window's texts (runs.h).
#include "deferred.h"
#include "faults.h"
#include "fonts.h"
#include "glyphs.h"
#include "kernels.h"
#include "objects.h"
#include "runs.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace layer {
namespace {

constexpr int kMaxHeight = 1024;
// The face name's buffer on the platform holds 32 bytes with its terminating zero.
constexpr std::size_t kMaxFaceBytes = 31;
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

const SizedFace& FaceOf(const DcData& dc) {
    const FontData* font = FindFont(dc.font);
    return font && font->face ? *font->face : DefaultFace();
}

}  // namespace
}  // namespace layer

using namespace layer;

HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD charSet,
                         DWORD, DWORD, DWORD, DWORD, LPCSTR faceName) {
    if (Injected(Fault::CreateFontA)) return nullptr;
    if (height > kMaxHeight || height < -kMaxHeight) return nullptr;
    const std::string_view face(faceName ? faceName : "", faceName ? strnlen(faceName, kMaxFaceBytes) : 0);
    const FontRequest request{face, height == 0 ? kDefaultHeight : height, weight, charSet};
    return AddFont(FontData{SizedFaceOf(request)});
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DcData* data = FindDc(dc);
    if (!data || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(data->bkMode, mode);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    DcData* data = FindDc(dc);
    if (!data) return kInvalidColour;
    return std::exchange(data->textColour, colour);
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    const DcData* data = FindDc(dc);
    if (!data || !text || count < 0) return FALSE;
    const PixelView view = DcTarget(*data);
    if (!view.pixels) return FALSE;
    const SizedFace& font = FaceOf(*data);
    if (!font.face) {
        TellLacking(font);
        return TRUE;
    }
    deferred::Call call;
    call.kind = deferred::Call::Kind::Text;
    call.run = {x, y, &font, Rgb(data->textColour), data->bkMode == OPAQUE};
    const std::string_view bytes(text, static_cast<std::size_t>(count));
    if (data->window) {
        const TextDrawn drawn = DrawText(view, call.run, bytes);
        ShowDrawn(data->window, drawn.touched);
        runs::Add(runs::OnWindow(), x, y, drawn.touched, bytes);
    } else {
        deferred::Draw(*FindListed(data->bitmap), call, bytes);
    }
    return TRUE;
}
