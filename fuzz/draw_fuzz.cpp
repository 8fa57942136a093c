// Fuzz target: a program of frames of the layer's drawing calls (draw_program.h),
// drawn with the change tracking off and then on, leaves the window, what reached
// the screen and every bitmap the same after every frame, and every call returns
// the same; a difference prints the calls and aborts.
//
// Each run starts as the game does, with the window, a back buffer and one
// picture, and ends with every object the program made deleted. Every frame
// ends with the game's present.
#include "draw_program.h"

#include "changes.h"
#include "deferred.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace draw_fuzz;

constexpr int kMaskSize = 16;

// The digest of a bitmap whose pixels are not compared.
constexpr std::uint64_t kPartly = 1;

// What one run of a program did: each call's result, and the digests of the
// window, the screen and each bitmap slot after each frame.
struct Outcome {
    std::vector<std::int64_t> results;
    std::vector<std::uint64_t> digests;
};

struct State {
    HWND window = nullptr;
    int baseObjects = 0;
    std::vector<std::uint32_t> screen;  // what the presents put on the screen
    HDC dcs[kDcs]{};
    HBITMAP bitmaps[kBitmaps]{};
    HPEN pens[kPens]{};
    HBRUSH brushes[kBrushes]{};
    HFONT fonts[kFonts]{};
    std::vector<HDC> madeDcs;
    std::vector<HGDIOBJ> madeObjects;
    Outcome* outcome = nullptr;
    std::string* log = nullptr;  // the calls, when printing them
};

State g;

std::size_t Slot(std::int32_t value, int count) {
    return static_cast<std::uint32_t>(value) % static_cast<std::uint32_t>(count);
}

// The device context a call draws into: mostly the back buffer, then the
// picture, as in the game, which draws into the picture between its frames.
std::size_t Target(std::int32_t value) {
    static constexpr std::size_t kTargets[] = {1, 1, 1, 2, 2, 0, 3, 1};
    return kTargets[Slot(value, 8)];
}

std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Keeps a call's result and, when printing, the call.
template <class T>
T Note(T result, const char* format, ...) __attribute__((format(printf, 2, 3)));
template <class T>
T Note(T result, const char* format, ...) {
    std::int64_t value;
    if constexpr (std::is_pointer_v<T>) value = result != nullptr;
    else value = static_cast<std::int64_t>(result);
    g.outcome->results.push_back(value);
    if (g.log) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        *g.log += "    " + std::string(line) + " = " + std::to_string(value) + "\n";
    }
    return result;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

void Presented(const layer::Box& box) {
    const layer::PixelView window = layer::testing::Screen();
    if (g.screen.size() != static_cast<std::size_t>(window.width) * window.height) return;
    for (int y = box.top; y < box.bottom; ++y) {
        std::copy(window.Row(y) + box.left, window.Row(y) + box.right,
                  g.screen.data() + static_cast<std::ptrdiff_t>(y) * window.width + box.left);
    }
}

// A bitmap as LoadImageA makes one, of pixels the size of width by height.
HBITMAP Picture(int width, int height, int bitsPerPixel, const std::vector<std::uint32_t>& pixels) {
    layer::BitmapData data;
    data.width = width;
    data.height = height;
    data.bitsPerPixel = bitsPerPixel;
    data.pixels = pixels;
    return layer::AddBitmap(std::move(data));
}

std::vector<std::uint32_t> Pixels(int width, int height, std::uint32_t (*pixel)(int, int)) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    return pixels;
}

// The background picture, as the game loads it.
HBITMAP BackgroundPicture() {
    static const std::vector<std::uint32_t> pixels = Pixels(kWidth, kHeight, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | ((x ^ y) & 0xFF));
    });
    return Picture(kWidth, kHeight, 24, pixels);
}

// A disc, for the masked copies.
const std::vector<std::uint32_t>& MaskPixels() {
    static const std::vector<std::uint32_t> pixels = Pixels(kMaskSize, kMaskSize, [](int x, int y) {
        const int dx = 2 * x - kMaskSize + 1, dy = 2 * y - kMaskSize + 1;
        return dx * dx + dy * dy < kMaskSize * kMaskSize ? 0xFFFFFFu : 0u;
    });
    return pixels;
}

HFONT MakeFont(int height, const char* face) {
    return CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, face);
}

// The game's start: its window's device context, a back buffer, the
// background picture and, for the turned copies, a monochrome mask; its four
// fonts. The window shows black, which the screen is known to hold.
void Start() {
    const layer::PixelView window = layer::testing::Screen();
    for (int y = 0; y < window.height; ++y) std::fill(window.Row(y), window.Row(y) + window.width, 0);
    layer::changes::MarkWindowLost(g.window);
    g.screen.assign(static_cast<std::size_t>(window.width) * window.height, 0);

    g.dcs[0] = GetDC(g.window);
    g.bitmaps[0] = CreateCompatibleBitmap(g.dcs[0], kWidth, kHeight);
    // Every memory device context starts with the one stock 1 by 1 bitmap, which
    // outlives the runs: each run finds it as it was made.
    HDC probe = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = SelectObject(probe, g.bitmaps[0]);
    DeleteDC(probe);
    if (layer::deferred::ListedBitmap* bitmap = layer::FindListed(stock)) {
        bitmap->data.pixels.assign(1, 0);
        bitmap->data.tracking = {};
        bitmap->list = {};
    }
    g.bitmaps[1] = BackgroundPicture();
    g.bitmaps[2] = Picture(kMaskSize, kMaskSize, 1, MaskPixels());
    g.bitmaps[3] = g.bitmaps[4] = nullptr;
    for (int i = 1; i <= 2; ++i) {
        g.dcs[i] = CreateCompatibleDC(nullptr);
        SelectObject(g.dcs[i], g.bitmaps[i - 1]);
        g.madeDcs.push_back(g.dcs[i]);
    }
    g.dcs[3] = nullptr;
    const int heights[kFonts] = {10, 6, 4, 3};
    for (int i = 0; i < kFonts; ++i) g.fonts[i] = MakeFont(heights[i], kFace);
    for (HGDIOBJ made : {HGDIOBJ(g.bitmaps[0]), HGDIOBJ(g.bitmaps[1]), HGDIOBJ(g.bitmaps[2])}) {
        g.madeObjects.push_back(made);
    }
    for (HFONT font : g.fonts) g.madeObjects.push_back(font);
    for (HPEN& pen : g.pens) pen = nullptr;
    for (HBRUSH& brush : g.brushes) brush = nullptr;
}

// Deletes everything the run made; nothing may be left.
void Finish() {
    ReleaseDC(g.window, g.dcs[0]);
    for (HDC dc : g.madeDcs) DeleteDC(dc);
    for (HGDIOBJ object : g.madeObjects) DeleteObject(object);
    g.madeDcs.clear();
    g.madeObjects.clear();
    if (layer::testing::LiveObjects() != g.baseObjects) {
        std::fprintf(stderr, "draw_fuzz: %d objects left after the run\n", layer::testing::LiveObjects() - g.baseObjects);
        std::abort();
    }
}

HGDIOBJ Object(int kind, std::int32_t slot) {
    switch (kind) {
        case kPen: return g.pens[Slot(slot, kPens)];
        case kBrush: return g.brushes[Slot(slot, kBrushes)];
        case kFont: return g.fonts[Slot(slot, kFonts)];
        case kBitmap: return g.bitmaps[Slot(slot, kBitmaps)];
        default: {
            static constexpr int kStock[] = {WHITE_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, SYSTEM_FONT, 3};
            return GetStockObject(kStock[Slot(slot, 6)]);
        }
    }
}

const char* KindName(int kind) {
    static constexpr const char* kNames[] = {"pen", "brush", "font", "bitmap", "stock", "dc"};
    return kNames[kind];
}

HGDIOBJ Made(HGDIOBJ object) {
    if (object) g.madeObjects.push_back(object);
    return object;
}

void GameBox(std::size_t d, int left, int top, int width, int height, std::int32_t colour, bool filled) {
    HDC dc = g.dcs[d];
    HPEN pen = Note(CreatePen(PS_SOLID, 0, static_cast<COLORREF>(colour)), "pen = CreatePen(PS_SOLID, 0, 0x%06x)",
                    static_cast<unsigned>(colour));
    Made(pen);
    Note(SelectObject(dc, pen), "SelectObject(dc%zu, pen)", d);
    const LOGBRUSH b{static_cast<UINT>(filled ? BS_SOLID : BS_NULL), static_cast<COLORREF>(colour), 0};
    HBRUSH brush = Note(CreateBrushIndirect(&b), "brush = CreateBrushIndirect(%s, 0x%06x)",
                        filled ? "BS_SOLID" : "BS_NULL", static_cast<unsigned>(colour));
    Made(brush);
    Note(SelectObject(dc, brush), "SelectObject(dc%zu, brush)", d);
    const int right = Wrap(std::int64_t{left} + width), bottom = Wrap(std::int64_t{top} + height);
    Note(Rectangle(dc, left, top, right, bottom), "Rectangle(dc%zu, %d, %d, %d, %d)", d, left, top, right, bottom);
    Note(SelectObject(dc, GetStockObject(WHITE_BRUSH)), "SelectObject(dc%zu, WHITE_BRUSH)", d);
    Note(SelectObject(dc, GetStockObject(WHITE_PEN)), "SelectObject(dc%zu, WHITE_PEN)", d);
    Note(DeleteObject(brush), "DeleteObject(brush)");
    Note(DeleteObject(pen), "DeleteObject(pen)");
}

// The corners PlgBlt is handed: corner arithmetic wraps as int arithmetic
// would, and turned ones are cut to int as the game cuts them.
void Corners(const Step& s, POINT (&p)[3]) {
    const auto& a = s.a;
    const std::int64_t x = a[3], y = a[4], w = a[5], h = a[6];
    switch (a[2] % 4) {
        case kMoved:
            p[0] = {Wrap(x), Wrap(y)};
            p[1] = {Wrap(x + w), Wrap(y)};
            p[2] = {Wrap(x), Wrap(y + h)};
            break;
        case kTurned: {
            const double turn = static_cast<double>(a[7] % 360) * M_PI / 180.0;
            const double cx = static_cast<double>(x) + static_cast<double>(w) * 0.5;
            const double cy = static_cast<double>(y) + static_cast<double>(h) * 0.5;
            const std::int64_t cornerX[3] = {x, x + w, x}, cornerY[3] = {y, y, y + h};
            for (int i = 0; i < 3; ++i) {
                const double dx = static_cast<double>(cornerX[i]) - cx, dy = static_cast<double>(cornerY[i]) - cy;
                const double px = cx + dx * std::cos(turn) - dy * std::sin(turn);
                const double py = cy + dx * std::sin(turn) + dy * std::cos(turn);
                p[i] = {static_cast<LONG>(std::clamp(px, -2147483648.0, 2147483647.0)),
                        static_cast<LONG>(std::clamp(py, -2147483648.0, 2147483647.0))};
            }
            break;
        }
        case kRaw:
            p[0] = {a[3], a[4]};
            p[1] = {a[7], a[8]};
            p[2] = {a[9], a[10]};
            break;
        default:
            p[0] = {Wrap(x + w), Wrap(y)};
            p[1] = {Wrap(x), Wrap(y)};
            p[2] = {Wrap(x + w), Wrap(y + h)};
            break;
    }
}

void Present() {
    Note(BitBlt(g.dcs[0], 0, 0, kWidth, kHeight, g.dcs[1], 0, 0, SRCCOPY),
         "BitBlt(dc0, 0, 0, %d, %d, dc1, 0, 0, SRCCOPY)", kWidth, kHeight);
}

void Do(const Step& s) {
    const auto& a = s.a;
    const std::size_t d = Target(a[0]);
    HDC dc = g.dcs[d];
    switch (s.op) {
        case Op::Rectangle:
            Note(Rectangle(dc, a[3], a[4], a[5], a[6]), "Rectangle(dc%zu, %d, %d, %d, %d)", d, a[3], a[4], a[5], a[6]);
            break;
        case Op::GameBox: GameBox(d, a[1], a[2], a[3], a[4], a[5], a[6] & 1); break;
        case Op::BitBlt: {
            const std::size_t src = 3 - Target(a[1]);
            const DWORD rop = a[2] & 0x80 ? static_cast<DWORD>(a[9]) : SRCCOPY;
            Note(BitBlt(dc, a[3], a[4], a[5], a[6], g.dcs[src], a[7], a[8], rop),
                 "BitBlt(dc%zu, %d, %d, %d, %d, dc%zu, %d, %d, 0x%08x)", d, a[3], a[4], a[5], a[6], src, a[7], a[8],
                 static_cast<unsigned>(rop));
            break;
        }
        case Op::PlgBlt: {
            const std::size_t src = 3 - Target(a[1]);
            POINT p[3];
            Corners(s, p);
            const bool masked = a[2] & 0x10;
            const std::size_t m = Slot(a[13], kBitmaps);
            HBITMAP mask = masked ? g.bitmaps[m] : nullptr;
            Note(PlgBlt(dc, p, g.dcs[src], a[11], a[12], a[5], a[6], mask, a[14], a[15]),
                 "PlgBlt(dc%zu, {{%d, %d}, {%d, %d}, {%d, %d}}, dc%zu, %d, %d, %d, %d, %s, %d, %d)", d, p[0].x,
                 p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, src, a[11], a[12], a[5], a[6],
                 masked ? ("bitmap" + std::to_string(m)).c_str() : "NULL", a[14], a[15]);
            break;
        }
        case Op::TextOut: {
            const int count = a[3] < 0 ? a[3] : static_cast<int>(s.text.size());
            Note(TextOutA(dc, a[1], a[2], s.text.data(), count), "TextOutA(dc%zu, %d, %d, %s, %d)", d, a[1], a[2],
                 Quoted(s.text).c_str(), count);
            break;
        }
        case Op::GameText: {
            const std::size_t f = Slot(a[4], kFonts);
            Note(SetBkMode(dc, TRANSPARENT), "SetBkMode(dc%zu, TRANSPARENT)", d);
            Note(SetTextColor(dc, static_cast<COLORREF>(a[3])), "SetTextColor(dc%zu, 0x%06x)", d,
                 static_cast<unsigned>(a[3]));
            Note(SelectObject(dc, g.fonts[f]), "SelectObject(dc%zu, font%zu)", d, f);
            Note(TextOutA(dc, a[1], a[2], s.text.data(), static_cast<int>(s.text.size())),
                 "TextOutA(dc%zu, %d, %d, %s, %zu)", d, a[1], a[2], Quoted(s.text).c_str(), s.text.size());
            break;
        }
        case Op::Pen: {
            const std::size_t slot = Slot(a[0], kPens);
            const int style = a[1] ? a[1] : PS_SOLID;
            g.pens[slot] = static_cast<HPEN>(Made(Note(CreatePen(style, a[2], static_cast<COLORREF>(a[3])),
                                                       "pen%zu = CreatePen(%d, %d, 0x%06x)", slot, style, a[2],
                                                       static_cast<unsigned>(a[3]))));
            break;
        }
        case Op::Brush: {
            const std::size_t slot = Slot(a[0], kBrushes);
            const LOGBRUSH b{static_cast<UINT>(a[1] ? a[1] : a[0] & 0x80 ? BS_NULL : BS_SOLID),
                             static_cast<COLORREF>(a[2]), 0};
            g.brushes[slot] = static_cast<HBRUSH>(Made(Note(CreateBrushIndirect(&b),
                                                            "brush%zu = CreateBrushIndirect(%u, 0x%06x)", slot,
                                                            b.lbStyle, static_cast<unsigned>(b.lbColor))));
            break;
        }
        case Op::Font: {
            static constexpr int kHeights[] = {10, 6, 4, 3, 0, -12, 1025, INT_MIN};
            static constexpr const char* kFaces[] = {kFace, "", nullptr};
            const std::size_t slot = Slot(a[0], kFonts);
            const int height = kHeights[Slot(a[1], 8)];
            const char* face = kFaces[Slot(a[2], 3)];
            const std::size_t into = Slot(a[3], kDcs + 1);
            HFONT font = static_cast<HFONT>(Made(Note(MakeFont(height, face), "font = CreateFontA(%d, %s)", height,
                                                      face ? Quoted(face).c_str() : "NULL")));
            if (into < kDcs) Note(SelectObject(g.dcs[into], font), "SelectObject(dc%zu, font)", into);
            Note(DeleteObject(g.fonts[slot]), "DeleteObject(font%zu)", slot);
            g.fonts[slot] = font;
            if (g.log) *g.log += "    font" + std::to_string(slot) + " = font\n";
            break;
        }
        case Op::Select: {
            const int kind = static_cast<int>(Slot(a[1], 5));
            Note(SelectObject(dc, Object(kind, a[2])), "SelectObject(dc%zu, %s%zu)", d, KindName(kind),
                 Slot(a[2], kind == kPen ? kPens : kind == kBrush ? kBrushes : kind == kFont ? kFonts
                            : kind == kBitmap ? kBitmaps : 6));
            break;
        }
        case Op::Delete: {
            const int kind = static_cast<int>(Slot(a[1], 6));
            if (kind == kDc) {
                Note(DeleteDC(dc), "DeleteDC(dc%zu)", d);
                if (d == 1 || d == 2) Note(DeleteObject(g.bitmaps[d - 1]), "DeleteObject(bitmap%zu)", d - 1);
            } else {
                Note(DeleteObject(Object(kind, a[2])), "DeleteObject(%s of slot %u)", KindName(kind),
                     static_cast<unsigned>(a[2]));
            }
            break;
        }
        case Op::Bitmap: {
            const std::size_t slot = 3 + Slot(a[0], 2);
            int width = a[3], height = a[4];
            // Bitmaps the layer would make are kept small, so that a run stays quick;
            // those too large for it are handed over as they are.
            const std::uint64_t pixels = static_cast<std::uint64_t>(std::abs(std::int64_t{width})) *
                                         static_cast<std::uint64_t>(std::abs(std::int64_t{height}));
            if (width > 0 && height > 0 && pixels > (1u << 16) && pixels * 4 <= layer::kMaxBitmapBytes) {
                width = 1 + width % 300;
                height = 1 + height % 200;
            }
            g.bitmaps[slot] = static_cast<HBITMAP>(Made(Note(CreateCompatibleBitmap(dc, width, height),
                                                             "bitmap%zu = CreateCompatibleBitmap(dc%zu, %d, %d)",
                                                             slot, d, width, height)));
            break;
        }
        case Op::Dc: {
            HDC from = a[1] & 1 ? g.dcs[0] : nullptr;
            g.dcs[3] = Note(CreateCompatibleDC(from), "dc3 = CreateCompatibleDC(%s)", from ? "dc0" : "NULL");
            if (g.dcs[3]) g.madeDcs.push_back(g.dcs[3]);
            break;
        }
        case Op::BkMode: Note(SetBkMode(dc, a[3]), "SetBkMode(dc%zu, %d)", d, a[3]); break;
        case Op::TextColour:
            Note(SetTextColor(dc, static_cast<COLORREF>(a[2])), "SetTextColor(dc%zu, 0x%08x)", d,
                 static_cast<unsigned>(a[2]));
            break;
        case Op::Present: Present(); break;
        case Op::Reload: {
            // As the game frees a surface and makes it again: the device
            // context and its bitmap deleted, a new pair made in their place.
            const std::size_t r = d == 1 ? 1 : 2;
            Note(DeleteDC(g.dcs[r]), "DeleteDC(dc%zu)", r);
            Note(DeleteObject(g.bitmaps[r - 1]), "DeleteObject(bitmap%zu)", r - 1);
            g.bitmaps[r - 1] = static_cast<HBITMAP>(
                Made(r == 1 ? Note(CreateCompatibleBitmap(g.dcs[0], kWidth, kHeight),
                                   "bitmap0 = CreateCompatibleBitmap(dc0, %d, %d)", kWidth, kHeight)
                            : Note(BackgroundPicture(), "bitmap1 = the background picture")));
            g.dcs[r] = Note(CreateCompatibleDC(nullptr), "dc%zu = CreateCompatibleDC(NULL)", r);
            g.madeDcs.push_back(g.dcs[r]);
            Note(SelectObject(g.dcs[r], g.bitmaps[r - 1]), "SelectObject(dc%zu, bitmap%zu)", r, r - 1);
            break;
        }
        case Op::Count: break;
    }
}

std::uint64_t Digest(const std::uint32_t* pixels, std::size_t count, std::uint64_t seed) {
    const std::string_view bytes(reinterpret_cast<const char*>(pixels), count * 4);
    return std::hash<std::string_view>{}(bytes) ^ (seed * 0x9E3779B97F4A7C15u);
}

// After a frame: the window, the screen and each bitmap. A bitmap whose frame
// so far repeats only the start of its last one still holds the last one until
// its pixels are needed, so its pixels are left out then, unless this is the
// end, where each is read as a copy from it would read it.
void NoteFrame(bool end) {
    const layer::PixelView window = layer::testing::Screen();
    g.outcome->digests.push_back(Digest(window.pixels, static_cast<std::size_t>(window.width) * window.height, 1));
    g.outcome->digests.push_back(Digest(g.screen.data(), g.screen.size(), 2));
    for (HBITMAP handle : g.bitmaps) {
        layer::deferred::ListedBitmap* listed = layer::FindListed(handle);
        if (!listed) {
            g.outcome->digests.push_back(0);
            continue;
        }
        if (end) layer::deferred::Settle(*listed);
        const layer::deferred::List& f = listed->list;
        const layer::BitmapData* bitmap = &listed->data;
        const bool partly = f.mode == layer::deferred::List::Mode::Matching && f.matched > 0 &&
                            f.matched < f.calls.size();
        g.outcome->digests.push_back(partly ? kPartly
                                            : Digest(bitmap->pixels.data(), bitmap->pixels.size(),
                                                     static_cast<std::uint64_t>(bitmap->width) << 32 | bitmap->height));
    }
}

constexpr std::size_t kDigestsPerFrame = 2 + kBitmaps;

void Run(const Program& program, bool tracking, Outcome& outcome, std::string* log) {
    layer::testing::TrackChanges(tracking);
    g.outcome = &outcome;
    g.log = log;
    Start();
    for (std::size_t f = 0; f < program.size(); ++f) {
        if (log) *log += "  frame " + std::to_string(f) + ":\n";
        for (const Step& step : program[f]) Do(step);
        Present();
        NoteFrame(false);
    }
    NoteFrame(true);
    Finish();
    g.log = nullptr;
}

const char* SurfaceName(std::size_t i) {
    static constexpr const char* kNames[] = {"the window's pixels", "the screen", "bitmap0 (the back buffer)",
                                             "bitmap1 (the picture)", "bitmap2 (the mask)", "bitmap3", "bitmap4"};
    return kNames[i];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "draw_fuzz";
    RegisterClassExA(&c);
    g.window = CreateWindowExA(0, c.lpszClassName, "draw_fuzz", 0, 0, 0, kWidth, kHeight, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(g.window, SW_SHOWDEFAULT);
    UpdateWindow(g.window);
    layer::testing::OnPresent(Presented);
    g.baseObjects = layer::testing::LiveObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Program program = Reader(data, size).ReadProgram();
    Outcome off, on;
    Run(program, false, off, nullptr);
    Run(program, true, on, nullptr);
    const auto same = [](std::uint64_t a, std::uint64_t b) { return a == b || a == kPartly || b == kPartly; };
    const bool digestsSame = off.digests.size() == on.digests.size() &&
                             std::equal(off.digests.begin(), off.digests.end(), on.digests.begin(), same);
    if (off.results == on.results && digestsSame) return 0;

    std::string calls;
    Outcome again;
    Run(program, true, again, &calls);
    std::fprintf(stderr, "draw_fuzz: with the change tracking on, the program draws otherwise than with it off.\n");
    for (std::size_t i = 0; i < std::min(off.results.size(), on.results.size()); ++i) {
        if (off.results[i] != on.results[i]) {
            std::fprintf(stderr, "call %zu returns %" PRId64 " with the tracking on, %" PRId64 " off\n", i + 1,
                         on.results[i], off.results[i]);
            break;
        }
    }
    for (std::size_t i = 0; i < std::min(off.digests.size(), on.digests.size()); ++i) {
        if (!same(off.digests[i], on.digests[i])) {
            const std::size_t frame = i / kDigestsPerFrame;
            std::fprintf(stderr, "%s %zu, %s differs\n", frame < program.size() ? "after frame" : "read at the end, after frame",
                         std::min(frame, program.size() - 1), SurfaceName(i % kDigestsPerFrame));
            break;
        }
    }
    std::fprintf(stderr, "The calls, with the tracking on:\n%s", calls.c_str());
    std::abort();
}
