// Fonts and text: faces found by fontconfig, drawn by FreeType into a device context's pixels.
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
// Texts into a bitmap go through the journal (journal.h); DoText() is their
// pixel work.
//
// Faces stay open for the run. Each face name, weight and character set is
// matched once, each request with its height is scaled once, and a font handle
// points at that scaled size, whose glyphs are rendered once and kept.
#include "changes.h"
#include "cp932.h"
#include "faults.h"
#include "journal.h"
#include "notice.h"
#include "objects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace layer {
namespace {

constexpr int kMaxHeight = 1024;
constexpr int kDefaultHeight = 16;
// The face name's buffer on the platform holds 32 bytes with its terminating zero.
constexpr std::size_t kMaxFaceBytes = 31;
constexpr std::uint32_t kCellBackground = 0xFFFFFF;
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;
constexpr const char* kJapaneseFallback = "Noto Sans CJK JP";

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

}  // namespace

struct FontSize {
    FT_Face face = nullptr;  // null: nothing matched, and texts draw nothing
    FT_Size size = nullptr;  // this cell height's scaling of face
    bool embolden = false;
    int height = 0;  // cell height
    int ascent = 0;  // from the cell's top to the baseline
    std::string asked;  // the face name asked for, in UTF-8
    mutable std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

struct Request {
    std::string face;
    int height;
    int weight;
    DWORD charSet;
};

struct RequestView {
    std::string_view face;
    int height;
    int weight;
    DWORD charSet;
};

auto Tie(const Request& r) { return std::tuple(std::string_view(r.face), r.height, r.weight, r.charSet); }
auto Tie(const RequestView& r) { return std::tuple(r.face, r.height, r.weight, r.charSet); }

struct RequestOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Tie(a) < Tie(b);
    }
};

struct Match {
    FT_Face face = nullptr;  // null when fontconfig picks none
    bool embolden = false;
};

struct State {
    bool started = false;
    bool fontconfig = false;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;  // by file and index
    // By face name, weight and character set: a new height needs no new match.
    std::map<std::tuple<std::string, int, DWORD>, Match> matches;
    std::map<Request, std::unique_ptr<FontSize>, RequestOrder> fonts;
    bool toldLacking = false;

    ~State() {
        fonts.clear();
        for (auto& entry : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
        if (fontconfig) FcFini();
    }
};

State s;

void Start() {
    if (s.started) return;
    s.started = true;
    s.fontconfig = FcInit() == FcTrue;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
}

std::string FaceNameUtf8(std::string_view face) {
    std::string name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(face.data());
    for (std::size_t i = 0; i < face.size();) {
        const Cp932Char c = DecodeCp932(bytes + i, face.size() - i);
        i += static_cast<std::size_t>(c.length);
        if (c.code != kNoCharacter) AppendUtf8(name, c.code);
    }
    return name;
}

FT_Face OpenFace(const char* file, int index) {
    auto key = std::pair(std::string(file), index);
    if (auto found = s.faces.find(key); found != s.faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(s.library, file, index, &face) != 0) return nullptr;
    s.faces.emplace(std::move(key), face);
    return face;
}

// The face fontconfig picks for the request.
Match MatchFace(const RequestView& request) {
    if (!s.fontconfig || !s.library) return {};
    const bool japanese = request.charSet == SHIFTJIS_CHARSET;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    const std::string family = FaceNameUtf8(request.face);
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    if (japanese) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kJapaneseFallback));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight > 0 ? request.weight : FW_NORMAL));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return {};

    FcChar8* file = nullptr;
    int index = 0;
    FcBool bold = FcFalse;
    Match match;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        match.embolden = FcPatternGetBool(found, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
        match.face = OpenFace(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(found);
    return match;
}

// Scales face to the whole em that comes nearest to making the cell, ascent
// plus descent from the OS/2 win metrics, as tall as asked; the cell keeps the
// height asked for, and the ascent is the win ascent at that em. The face's own
// rounded size metrics would come out a pixel taller.
void SetSize(FontSize& font, FT_Face face, int height) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool winMetrics = os2 && os2->usWinAscent + os2->usWinDescent > 0;
    const double winAscent = winMetrics ? os2->usWinAscent : face->ascender;
    const double winDescent = winMetrics ? os2->usWinDescent : -face->descender;
    const double unitsPerEm = face->units_per_EM;
    if (winAscent + winDescent <= 0 || unitsPerEm <= 0) return;

    const long ppem = std::max(1L, height > 0 ? std::lround(height * unitsPerEm / (winAscent + winDescent)) : -height);
    font.ascent = static_cast<int>(std::lround(winAscent * ppem / unitsPerEm));
    font.height = height > 0 ? height : font.ascent + static_cast<int>(std::lround(winDescent * ppem / unitsPerEm));
    const FT_F26Dot6 size = ppem * 64;
    if (FT_New_Size(face, &font.size) != 0) return;
    if (FT_Activate_Size(font.size) != 0 || FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return;
    font.face = face;
}

FontSize* FindOrMakeFont(const RequestView& request) {
    if (auto found = s.fonts.find(request); found != s.fonts.end()) return found->second.get();
    Start();
    auto [entry, fresh] = s.matches.try_emplace(std::tuple(std::string(request.face), request.weight, request.charSet));
    if (fresh) entry->second = MatchFace(request);
    const Match& match = entry->second;
    auto font = std::make_unique<FontSize>();
    font->height = request.height > 0 ? request.height : 0;
    font->embolden = match.embolden;
    font->asked = FaceNameUtf8(request.face);
    if (match.face) SetSize(*font, match.face, request.height);
    FontSize* made = font.get();
    s.fonts.emplace(Request{std::string(request.face), request.height, request.weight, request.charSet},
                    std::move(font));
    return made;
}

const FontSize& DefaultFont() {
    static constexpr RequestView kDefault{"", kDefaultHeight, FW_NORMAL, SHIFTJIS_CHARSET};
    return *FindOrMakeFont(kDefault);
}

const FontSize& FontOf(const DcData& dc) {
    const FontData* font = FindFont(dc.font);
    return font && font->size ? *font->size : DefaultFont();
}

// Fully covered stretches at least kMinFill pixels long are filled; shorter
// ones, and blank stretches shorter than kMinGap, cost less blended with their
// neighbours than painted apart.
constexpr int kMinFill = 8;
constexpr int kMinGap = 4;

int StretchEnd(const std::uint8_t* row, int x, int width, std::uint8_t value) {
    while (x < width && row[x] == value) ++x;
    return x;
}

void AddSpans(Glyph& glyph, int r, const std::uint8_t* row) {
    const int width = glyph.width;
    for (int x = StretchEnd(row, 0, width, 0); x < width; x = StretchEnd(row, x, width, 0)) {
        const int solid = StretchEnd(row, x, width, 255);
        if (solid - x >= kMinFill) {
            glyph.spans.push_back({r, x, solid - x, true, 0});
            x = solid;
            continue;
        }
        const int begin = x;
        int end = x;  // past the last covered pixel taken in
        while (x < width) {
            if (row[x] == 0) {
                const int blank = StretchEnd(row, x, width, 0);
                if (blank - x >= kMinGap || blank == width) break;
                x = blank;
            } else if (row[x] == 255) {
                const int fill = StretchEnd(row, x, width, 255);
                if (fill - x >= kMinFill) break;
                x = end = fill;
            } else {
                x = end = x + 1;
            }
        }
        // Blending goes four pixels at a time, so the span is padded with
        // pixels of no coverage to a multiple of four, past the ink if need be.
        const int length = (end - begin + 3) / 4 * 4;
        glyph.spans.push_back({r, begin, length, false, static_cast<std::uint32_t>(glyph.coverage.size())});
        for (int i = begin; i < end; ++i) glyph.coverage.push_back(row[i] ? row[i] * 0x010101u | 0xFF000000u : 0);
        glyph.coverage.resize(glyph.coverage.size() + static_cast<std::size_t>(length - (end - begin)), 0);
        x = end;
    }
}

void Render(const FontSize& font, char32_t code, Glyph& glyph) {
    FT_Face face = font.face;
    const FT_UInt index = code == kNoCharacter ? 0 : FT_Get_Char_Index(face, code);
    glyph.lacking = code != kNoCharacter && index == 0;
    if (FT_Activate_Size(font.size) != 0) return;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (font.embolden) FT_GlyphSlot_Embolden(slot);
    glyph.advance = std::max(0, static_cast<int>((slot->advance.x + 32) >> 6));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
    glyph.left = slot->bitmap_left;
    glyph.top = font.ascent - slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    const unsigned char* top =
        bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(bitmap.pitch) * (glyph.rows - 1);
    for (int r = 0; r < glyph.rows; ++r) AddSpans(glyph, r, top + static_cast<std::ptrdiff_t>(r) * bitmap.pitch);
}

const Glyph& GlyphOf(const FontSize& font, char32_t code) {
    auto [entry, fresh] = font.glyphs.try_emplace(code);
    if (fresh) Render(font, code, entry->second);
    return entry->second;
}

// Four pixels' channels, and their coverages, widened to 16-bit lanes: GCC's
// and clang's vector types, which become SSE2 or NEON instructions.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using SignedLanes = std::int16_t __attribute__((vector_size(16)));

// out = d + (c - d) * a / 255 in each lane, the quotient truncated toward
// zero: a 0 keeps d, a 255 gives c. |c - d| * a fits a lane, and for x up to
// 255 * 255, x / 255 is (x + x / 256 + 1) / 256.
Lanes BlendLanes(Lanes d, Lanes c, Lanes a) {
    const Lanes diff = c - d;
    // All ones where the colour lies below the pixel.
    const Lanes down = std::bit_cast<Lanes>(std::bit_cast<SignedLanes>(diff) >> 15);
    const Lanes x = ((diff ^ down) - down) * a;
    const Lanes share = (x + (x >> 8) + 1) >> 8;
    return d + ((share ^ down) - down);
}

void Blend4(std::uint32_t* pixels, const std::uint32_t* coverage, Lanes colour) {
    Bytes p;
    Bytes a;
    std::memcpy(&p, pixels, sizeof p);
    std::memcpy(&a, coverage, sizeof a);
    const Bytes zero{};
    const Lanes low = BlendLanes(
        std::bit_cast<Lanes>(__builtin_shufflevector(p, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
        colour,
        std::bit_cast<Lanes>(__builtin_shufflevector(a, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)));
    const Lanes high = BlendLanes(
        std::bit_cast<Lanes>(__builtin_shufflevector(p, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)),
        colour,
        std::bit_cast<Lanes>(__builtin_shufflevector(a, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)));
    p = __builtin_shufflevector(std::bit_cast<Bytes>(low), std::bit_cast<Bytes>(high), 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                18, 20, 22, 24, 26, 28, 30);
    std::memcpy(pixels, &p, sizeof p);
}

void BlendSpan(std::uint32_t* pixels, const std::uint32_t* coverage, int count, Lanes colour) {
    int i = 0;
    for (; i + 4 <= count; i += 4) Blend4(pixels + i, coverage + i, colour);
    if (i == count) return;
    // The last one to three pixels go through a copy, so nothing past the span is touched.
    std::uint32_t tail[4] = {};
    std::uint32_t tailCoverage[4] = {};
    std::copy(pixels + i, pixels + count, tail);
    std::copy(coverage + i, coverage + count, tailCoverage);
    Blend4(tail, tailCoverage, colour);
    std::copy(tail, tail + (count - i), pixels + i);
}

// The part of [left, left + width) x [top, top + height) inside view; positions
// are 64-bit because a long text's pen runs far past any bitmap.
Box ClipTo(const PixelView& view, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(left + width, view.width);
    const std::int64_t b = std::min<std::int64_t>(top + height, view.height);
    if (r <= l || b <= t) return {};
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)};
}

Box DrawGlyph(const PixelView& view, std::int64_t x, std::int64_t y, const Glyph& glyph, std::uint32_t rgb) {
    const std::int64_t left = x + glyph.left;
    const std::int64_t top = y + glyph.top;
    const Box box = ClipTo(view, left, top, glyph.width, glyph.rows);
    if (box.Empty()) return box;
    // Within the clipped box, offsets from the glyph's corner fit an int.
    const int clipLeft = static_cast<int>(box.left - left);
    // A blended span's padding may reach past the glyph's box, not past the view.
    const int clipRight = static_cast<int>(std::min<std::int64_t>(view.width - left, glyph.width + 3));
    const int clipTop = static_cast<int>(box.top - top);
    const int clipBottom = static_cast<int>(box.bottom - top);
    const std::uint16_t blue = rgb & 0xFF, green = rgb >> 8 & 0xFF, red = rgb >> 16 & 0xFF;
    const Lanes colour{blue, green, red, 0, blue, green, red, 0};
    for (const GlyphSpan& span : glyph.spans) {
        if (span.row < clipTop || span.row >= clipBottom) continue;
        const int from = std::max(span.start, clipLeft);
        const int to = std::min(span.start + span.length, clipRight);
        if (from >= to) continue;
        std::uint32_t* pixels = view.Row(static_cast<int>(top + span.row)) + (left + from);
        if (span.solid) {
            std::fill(pixels, pixels + (to - from), rgb);
        } else {
            BlendSpan(pixels, glyph.coverage.data() + span.coverage + (from - span.start), to - from, colour);
        }
    }
    return box;
}

// Once a run: the player learns that the texts cannot be drawn as meant.
void TellLacking(const FontSize& font) {
    if (s.toldLacking) return;
    s.toldLacking = true;
    const std::string face = font.asked.empty() ? "the system font" : "the typeface \"" + font.asked + "\"";
    TellPlayer("no installed font can draw the texts asked for in " + face +
               ", so they show as boxes or not at all; the Debian package fonts-noto-cjk has a font that draws them");
}

std::int64_t TextWidth(const FontSize& font, const unsigned char* bytes, std::size_t count) {
    std::int64_t width = 0;
    for (std::size_t i = 0; i < count;) {
        const Cp932Char c = DecodeCp932(bytes + i, count - i);
        i += static_cast<std::size_t>(c.length);
        width += GlyphOf(font, c.code).advance;
    }
    return width;
}

// What a text drew: the pixels it wrote, and its parts for the repeat rule (the
// cell box filled in OPAQUE mode, the glyphs blended).
struct TextDrawn {
    Box touched;
    journal::Effect effect;
};

TextDrawn DrawText(const PixelView& view, const journal::Call& call, std::string_view text) {
    const FontSize& font = *call.font;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    TextDrawn drawn;
    if (call.opaque) {
        drawn.effect.cover = ClipTo(view, call.x, call.y, TextWidth(font, bytes, length), font.height);
        const Box& cell = drawn.effect.cover;
        for (int row = cell.top; row < cell.bottom; ++row) {
            std::fill(view.Row(row) + cell.left, view.Row(row) + cell.right, kCellBackground);
        }
    }
    std::int64_t pen = call.x;
    for (std::size_t i = 0; i < length;) {
        const Cp932Char c = DecodeCp932(bytes + i, length - i);
        i += static_cast<std::size_t>(c.length);
        const Glyph& glyph = GlyphOf(font, c.code);
        if (glyph.lacking) TellLacking(font);
        drawn.effect.blended = Union(drawn.effect.blended, DrawGlyph(view, pen, call.y, glyph, call.rgb));
        pen += glyph.advance;
    }
    drawn.touched = Union(drawn.effect.cover, drawn.effect.blended);
    return drawn;
}

}  // namespace
}  // namespace layer

using namespace layer;

HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD charSet,
                         DWORD, DWORD, DWORD, DWORD, LPCSTR faceName) {
    if (Injected(Fault::CreateFontA)) return nullptr;
    if (height > kMaxHeight || height < -kMaxHeight) return nullptr;
    const std::string_view face(faceName ? faceName : "", faceName ? strnlen(faceName, kMaxFaceBytes) : 0);
    const RequestView request{face, height == 0 ? kDefaultHeight : height, weight, charSet};
    return AddFont(FontData{FindOrMakeFont(request)});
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
    const FontSize& font = FontOf(*data);
    if (!font.face) {
        TellLacking(font);
        return TRUE;
    }
    journal::Call call;
    call.kind = journal::Call::Kind::Text;
    call.x = x;
    call.y = y;
    call.font = &font;
    call.rgb = Rgb(data->textColour);
    call.opaque = data->bkMode == OPAQUE;
    const std::string_view bytes(text, static_cast<std::size_t>(count));
    if (data->window) {
        Drawn(*data, DrawText(view, call, bytes).touched);
    } else {
        journal::Draw(data->bitmap, *FindBitmap(data->bitmap), call, bytes);
    }
    return TRUE;
}

namespace layer::journal {

Effect DoText(BitmapData& target, const Call& call, std::string_view text) {
    const TextDrawn drawn = DrawText(target.View(), call, text);
    changes::Reported(target, drawn.touched, drawn.touched);
    return drawn.effect;
}

}  // namespace layer::journal
