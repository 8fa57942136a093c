// Device contexts and graphic objects: the object table behind every GDI handle.
//
// Implements CreateCompatibleDC, CreateCompatibleBitmap, SelectObject,
// GetStockObject, DeleteDC, DeleteObject, CreatePen and CreateBrushIndirect, and
// the window device contexts that GetDC and ReleaseDC hand out.
//
// Limits: pens are PS_SOLID of width 0 or 1 (one pixel); brushes are BS_SOLID or
// BS_NULL; the stock objects are WHITE_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN
// and SYSTEM_FONT, plus the 1 by 1 monochrome bitmap of a new memory device
// context. An object selected into a device context cannot be deleted, and a
// bitmap can be selected into one memory device context at a time.
#include "deferred.h"
#include "faults.h"
#include "handles.h"
#include "objects.h"
#include "screen.h"

#include <memory>
#include <variant>
#include <vector>

namespace layer {
namespace {

// A bitmap's data lives apart, so that a slot of the table stays a few cache
// lines: the pens, brushes and fonts a frame makes and deletes again reuse them.
using Payload = std::variant<DcData, std::unique_ptr<deferred::ListedBitmap>, PenData, BrushData, FontData>;

struct Object {
    template <class T>
    Object(T payload, bool isStock) : data(std::in_place_type<T>, std::move(payload)), stock(isStock) {}

    Payload data;
    bool stock = false;
    int selections = 0;  // device contexts that hold this object
};

struct Stock {
    HGDIOBJ whiteBrush;
    HGDIOBJ nullBrush;
    HGDIOBJ whitePen;
    HGDIOBJ blackPen;
    HGDIOBJ systemFont;
    HGDIOBJ defaultBitmap;
};

struct State {
    HandleTable<Object> objects{0x47};
    std::optional<Stock> stock;
    std::uint64_t serials = 0;
};

State s;

Object* FindObject(const void* handle) { return s.objects.Find(handle); }

template <class T>
T* FindAs(const void* handle) {
    Object* object = FindObject(handle);
    return object ? std::get_if<T>(&object->data) : nullptr;
}

template <class T>
HGDIOBJ AddObject(T data, bool stock = false) {
    return s.objects.Add(std::move(data), stock);
}

const Stock& Stocks() {
    if (!s.stock) {
        BitmapData mono;
        mono.width = 1;
        mono.height = 1;
        mono.bitsPerPixel = 1;
        mono.pixels.assign(1, 0);
        s.stock = Stock{
            AddObject(BrushData{false, 0xFFFFFF}, true),
            AddObject(BrushData{true, 0}, true),
            AddObject(PenData{0xFFFFFF}, true),
            AddObject(PenData{0x000000}, true),
            AddObject(FontData{nullptr}, true),
            AddObject(std::make_unique<deferred::ListedBitmap>(deferred::ListedBitmap{std::move(mono), {}, {}}), true),
        };
    }
    return *s.stock;
}

void Release(HGDIOBJ handle) {
    if (Object* object = FindObject(handle)) --object->selections;
}

void Hold(HGDIOBJ handle) {
    if (Object* object = FindObject(handle)) ++object->selections;
}

HDC NewDc(HWND window) {
    const Stock& stock = Stocks();
    DcData dc;
    dc.window = window;
    dc.bitmap = window ? nullptr : static_cast<HBITMAP>(stock.defaultBitmap);
    dc.pen = static_cast<HPEN>(stock.blackPen);
    dc.brush = static_cast<HBRUSH>(stock.whiteBrush);
    dc.font = static_cast<HFONT>(stock.systemFont);
    for (HGDIOBJ held : {HGDIOBJ(dc.bitmap), HGDIOBJ(dc.pen), HGDIOBJ(dc.brush), HGDIOBJ(dc.font)}) {
        Hold(held);
    }
    return static_cast<HDC>(AddObject(dc));
}

bool RemoveDc(HDC handle) {
    DcData* dc = FindDc(handle);
    if (!dc) return false;
    for (HGDIOBJ held : {HGDIOBJ(dc->bitmap), HGDIOBJ(dc->pen), HGDIOBJ(dc->brush), HGDIOBJ(dc->font)}) {
        Release(held);
    }
    return s.objects.Remove(handle);
}

// Puts object, whose entry is given, into the slot, keeping the selection
// counts right; returns the old one.
template <class H>
HGDIOBJ Swap(H& slot, HGDIOBJ object, Object& entry) {
    HGDIOBJ previous = slot;
    Release(previous);
    ++entry.selections;
    slot = static_cast<H>(object);
    return previous;
}

}  // namespace

DcData* FindDc(HDC dc) { return FindAs<DcData>(dc); }
deferred::ListedBitmap* FindListed(HGDIOBJ object) {
    const auto* bitmap = FindAs<std::unique_ptr<deferred::ListedBitmap>>(object);
    return bitmap ? bitmap->get() : nullptr;
}
BitmapData* FindBitmap(HGDIOBJ object) {
    deferred::ListedBitmap* bitmap = FindListed(object);
    return bitmap ? &bitmap->data : nullptr;
}
PenData* FindPen(HGDIOBJ object) { return FindAs<PenData>(object); }
BrushData* FindBrush(HGDIOBJ object) { return FindAs<BrushData>(object); }
FontData* FindFont(HGDIOBJ object) { return FindAs<FontData>(object); }

HBITMAP AddBitmap(BitmapData bitmap) {
    bitmap.serial = ++s.serials;
    return static_cast<HBITMAP>(
        AddObject(std::make_unique<deferred::ListedBitmap>(deferred::ListedBitmap{std::move(bitmap), {}, {}})));
}
HFONT AddFont(FontData font) { return static_cast<HFONT>(AddObject(font)); }

int LiveObjectCount() {
    int live = 0;
    s.objects.ForEach([&](void*, const Object& object) { live += object.stock ? 0 : 1; });
    return live;
}

PixelView DcTarget(const DcData& dc) {
    if (dc.window) return WindowPixels(dc.window);
    BitmapData* bitmap = FindBitmap(dc.bitmap);
    return bitmap ? bitmap->View() : PixelView{};
}

HDC AddWindowDc(HWND window) { return NewDc(window); }

void RemoveWindowDcs(HWND window) {
    std::vector<HDC> owned;
    s.objects.ForEach([&](void* handle, Object& object) {
        const DcData* dc = std::get_if<DcData>(&object.data);
        if (dc && dc->window == window) owned.push_back(static_cast<HDC>(handle));
    });
    for (HDC dc : owned) RemoveDc(dc);
}

bool RemoveWindowDc(HWND window, HDC handle) {
    const DcData* dc = FindDc(handle);
    return dc && dc->window && dc->window == window && RemoveDc(handle);
}

}  // namespace layer

using namespace layer;

HDC WINAPI CreateCompatibleDC(HDC dc) {
    if (Injected(Fault::CreateCompatibleDC)) return nullptr;
    if (dc && !FindDc(dc)) return nullptr;
    return NewDc(nullptr);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (Injected(Fault::CreateCompatibleBitmap)) return nullptr;
    DcData* data = FindDc(dc);
    if (!data || width <= 0 || height <= 0) return nullptr;
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > kMaxBitmapBytes) {
        return nullptr;
    }
    // A memory device context that still holds its monochrome bitmap makes
    // monochrome bitmaps; every other one makes bitmaps in the screen's format.
    const BitmapData* selected = data->window ? nullptr : FindBitmap(data->bitmap);
    BitmapData bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = selected && selected->bitsPerPixel == 1 ? 1 : 32;
    bitmap.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return AddBitmap(std::move(bitmap));
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DcData* data = FindDc(dc);
    Object* target = FindObject(object);
    if (!data || !target) return nullptr;
    if (std::holds_alternative<std::unique_ptr<deferred::ListedBitmap>>(target->data)) {
        if (data->window || (target->selections > 0 && data->bitmap != object)) return nullptr;
        return Swap(data->bitmap, object, *target);
    }
    if (std::holds_alternative<PenData>(target->data)) return Swap(data->pen, object, *target);
    if (std::holds_alternative<BrushData>(target->data)) return Swap(data->brush, object, *target);
    if (std::holds_alternative<FontData>(target->data)) return Swap(data->font, object, *target);
    return nullptr;
}

HGDIOBJ WINAPI GetStockObject(int index) {
    const Stock& stock = Stocks();
    switch (index) {
        case WHITE_BRUSH: return stock.whiteBrush;
        case NULL_BRUSH: return stock.nullBrush;
        case WHITE_PEN: return stock.whitePen;
        case BLACK_PEN: return stock.blackPen;
        case SYSTEM_FONT: return stock.systemFont;
        default: return nullptr;
    }
}

BOOL WINAPI DeleteDC(HDC dc) {
    const DcData* data = FindDc(dc);
    if (!data || data->window) return FALSE;
    return RemoveDc(dc) ? TRUE : FALSE;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    Object* target = FindObject(object);
    if (!target || std::holds_alternative<DcData>(target->data)) return FALSE;
    if (target->stock) return TRUE;
    if (target->selections > 0) return FALSE;
    if (const auto* bitmap = std::get_if<std::unique_ptr<deferred::ListedBitmap>>(&target->data)) {
        deferred::Forget(**bitmap);
    }
    return s.objects.Remove(object) ? TRUE : FALSE;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    if (Injected(Fault::CreatePen)) return nullptr;
    if (style != PS_SOLID || width < 0 || width > 1) return nullptr;
    return static_cast<HPEN>(AddObject(PenData{Rgb(colour)}));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
    if (Injected(Fault::CreateBrushIndirect)) return nullptr;
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
    return static_cast<HBRUSH>(AddObject(BrushData{brush->lbStyle == BS_NULL, Rgb(brush->lbColor)}));
}
