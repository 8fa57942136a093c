// A program that uses fontconfig beside the layer, as a library that draws
// window decorations does: it holds the process-wide configuration and fonts
// sorted from its caches to the end, while WinMain draws a Japanese text
// through the layer. For the process test: the exit must not disturb them.
#include "win32.h"

#include <fontconfig/fontconfig.h>

namespace {

// Kept reachable, never released, as such a library keeps them.
FcConfig* g_heldConfig = nullptr;
FcFontSet* g_heldFonts = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    g_heldConfig = FcConfigReference(nullptr);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    FcConfigSubstitute(g_heldConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    g_heldFonts = FcFontSort(g_heldConfig, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 32);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // "メイリオ" (Meiryo)
    HFONT font = CreateFontA(25, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                             "\x83\x81\x83\x43\x83\x8A\x83\x49");
    HGDIOBJ oldFont = SelectObject(dc, font);
    // "認証" (authentication)
    TextOutA(dc, 0, 0, "\x94\x46\x8f\xd8", 4);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return g_heldFonts ? 0 : 1;
}
