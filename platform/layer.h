// What the layer's areas share: pixel storage, the object table, fault injection.
//
// Pixels are 32-bit 0x00RRGGBB values, rows top-down: the layout of a 32-bit DIB
// and of an XRGB8888 window surface, so a present is a plain row copy. COLORREF
// values (0x00BBGGRR) are turned into it with Rgb().
#pragma once

#include "win32.h"

#include <array>
#include <cstdint>
#include <vector>

namespace layer {

constexpr std::uint32_t Rgb(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// A rectangle of pixels owned elsewhere; stride is counted in pixels.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// A half-open rectangle [left, right) x [top, bottom) in some pixel grid.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
};

Box Intersect(const Box& a, const Box& b);

// The largest pixel storage the layer makes for one bitmap.
constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

// Columns of a row whose changes are noted together.
constexpr int kTileWidth = 64;

// The last copy into a target from a bitmap, so that repeating it needs to look
// only at what changed since.
struct CopyRecord {
    std::uint64_t source = 0;  // the source bitmap's serial; 0 for none
    std::int64_t dx = 0;       // destination minus source position
    std::int64_t dy = 0;
    Box box;                   // the destination pixels it covered
    std::uint64_t clock = 0;   // ChangeClock() once it was done
    std::uint64_t writes = 0;  // a window's WindowWrites() once it was done
};

// A box last filled with one colour, which it held throughout at clock.
struct FillRecord {
    Box box;
    std::uint32_t rgb = 0;
    std::uint64_t clock = 0;
};

struct BitmapData {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // the depth it was made or read with; pixels are always 32-bit
    std::vector<std::uint32_t> pixels;
    std::uint64_t serial = 0;  // set when it becomes an object
    // Per row and tile of kTileWidth columns, the ChangeClock() of the last
    // drawing that changed it; empty while nothing has been drawn into it.
    std::vector<std::uint64_t> changes;
    std::array<CopyRecord, 4> copies;  // the last copies into it from other bitmaps
    std::array<FillRecord, 8> fills;   // the last boxes filled in it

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
struct FontSize;
struct FontData {
    const FontSize* size = nullptr;  // null: the default font of a new device context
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

// The object table. Lookups take any handle value and return null for a null,
// stale or foreign handle, or one of another kind.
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
PixelView DcTarget(HDC dc);

// Called after drawing into a device context's target, with the pixels written
// and, when the drawing knows it, the part of them that now differs from before.
// A window's device context puts the changed pixels on the screen at once.
// Every write into a bitmap's pixels must be reported here: repeated copies and
// fills skip the tiles that no report has stamped since.
void DcTouched(HDC dc, const Box& touched);
void DcTouched(HDC dc, const Box& touched, const Box& changed);

// Counts the drawings that changed a bitmap; each one's tiles are stamped with it.
std::uint64_t ChangeClock();
// Advances the clock for a drawing that notes its own changes row by row, which
// then reports none to DcTouched.
std::uint64_t NextChange();
void NoteChange(BitmapData& bitmap, int y, int left, int right, std::uint64_t stamp);
// The stamps of row y's tiles; null while nothing has been drawn into the bitmap.
inline const std::uint64_t* ChangeRow(const BitmapData& bitmap, int y) {
    if (bitmap.changes.empty()) return nullptr;
    return bitmap.changes.data() +
           static_cast<std::ptrdiff_t>(y) * ((bitmap.width + kTileWidth - 1) / kTileWidth);
}

// Window device contexts, made by GetDC and released by ReleaseDC or with the window.
HDC AddWindowDc(HWND window);
bool RemoveWindowDc(HWND window, HDC dc);
void RemoveWindowDcs(HWND window);

bool WindowExists(HWND window);

// The window's client-area pixels and the way to show them, for DcTarget. Called
// for every write into them, also one that changed nothing (an empty box).
PixelView WindowPixels(HWND window);
void WindowPixelsChanged(HWND window, const Box& changed);
// Counts the changes to the window's pixels that were not made by its last
// recorded copy, and the events that made the screen lose them.
std::uint64_t WindowWrites(HWND window);
CopyRecord* WindowCopy(HWND window);

// Timers, for the message loop.
struct DueTimer {
    HWND window;
    UINT_PTR id;
    TIMERPROC proc;
};
// The timer whose message is due now, if any. A timer due for the first time is
// announced to the backend before it is handed out, so the loop can take what
// the announcement caused first.
bool TakeDueTimer(DueTimer& due);
// When the next timer falls due; UINT64_MAX when no timer runs.
std::uint64_t NextTimerDue();
void RemoveTimers(HWND window);

// Process start-up: calls WinMain as the platform's start-up does and ends the
// process with its result, after static destructors have run. Standard input,
// output and error are open from before anything else runs: on /dev/null when
// the parent left them closed.
[[noreturn]] void StartProcess(int argc, char** argv);

// The platform calls that can be made to fail for tests.
enum class Fault {
    RegisterClassExA,
    CreateWindowExA,
    SetTimer,
    GetDC,
    CreateCompatibleDC,
    CreateCompatibleBitmap,
    CreatePen,
    CreateBrushIndirect,
    CreateFontA,
    LoadImageA,
    Count
};

bool Injected(Fault call);
void SetFault(Fault call, bool fail);

}  // namespace layer
