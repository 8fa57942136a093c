// The object table: device contexts, bitmaps, pens, brushes and fonts behind the
// GDI handles, kept by gdi.cpp.
#pragma once

#include "bitmap.h"
#include "pixels.h"
#include "win32_layer.h"

#include <cstdint>

namespace layer {

namespace deferred {
struct ListedBitmap;  // a bitmap with its deferred list (deferred.h)
}

struct PenData {
    std::uint32_t rgb = 0;
};

struct BrushData {
    bool hollow = false;
    std::uint32_t rgb = 0;
};

// A font object points at a face and size that the text area keeps for the run.
struct SizedFace;
struct FontData {
    const SizedFace* face = nullptr;  // null: the default font of a new device context
};

struct DcData {
    HWND window = nullptr;  // set for a window's device context, which draws on the window
    HBITMAP bitmap = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    int bkMode = OPAQUE;
    COLORREF textColour = 0;
};

// Lookups take any handle value and return null for a null, stale or foreign
// handle, or one of another kind.
DcData* FindDc(HDC dc);
// A bitmap's pixels, and the same bitmap with its deferred list.
BitmapData* FindBitmap(HGDIOBJ object);
deferred::ListedBitmap* FindListed(HGDIOBJ object);
PenData* FindPen(HGDIOBJ object);
BrushData* FindBrush(HGDIOBJ object);
FontData* FindFont(HGDIOBJ object);

HBITMAP AddBitmap(BitmapData bitmap);
HFONT AddFont(FontData font);

// Live objects that are not stock objects: device contexts, bitmaps, pens,
// brushes and fonts.
int LiveObjectCount();

// Where a device context draws: its selected bitmap, or its window's client area.
// Empty when it has neither.
PixelView DcTarget(const DcData& dc);

// Window device contexts, made by GetDC and released by ReleaseDC or with the window.
HDC AddWindowDc(HWND window);
bool RemoveWindowDc(HWND window, HDC dc);
void RemoveWindowDcs(HWND window);

}  // namespace layer
