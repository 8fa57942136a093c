// The object table: device contexts, bitmaps, pens, brushes and fonts behind the
// GDI handles, kept by gdi.cpp.
#pragma once

#include "changes.h"
#include "deferred.h"
#include "pixels.h"
#include "win32_layer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layer {

// The largest pixel storage the layer makes for one bitmap.
constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

struct BitmapData {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // the depth it was made or read with; pixels are always 32-bit
    std::vector<std::uint32_t> pixels;
    std::uint64_t serial = 0;  // set when it becomes an object
    changes::BitmapChanges tracking;  // kept by changes.cpp alone
    deferred::List deferred;          // kept by deferred.cpp alone

    PixelView View() { return {pixels.data(), width, height, width}; }
};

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
BitmapData* FindBitmap(HGDIOBJ object);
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
