// Fonts and text: cell metrics, where glyphs land, how they blend, and the game's texts.
#include "canvas.h"
#include "cp932.h"
#include "faults.h"
#include "headless.h"
#include "layer_hooks.h"
#include "pixels.h"

#include "guarded_bytes.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kestravon_test::Canvas;
using namespace std::string_view_literals;

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

// Green, the same value as a pixel and as a COLORREF; no text here is drawn in it
// but to hide its strokes.
constexpr std::uint32_t kGround = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

HFONT MakeFont(int height, const char* face = kFace, int weight = FW_BOLD, DWORD charSet = SHIFTJIS_CHARSET) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, face);
}

// A canvas with a font of its own selected, as the game keeps one in its back buffer.
class TextCanvas : public Canvas {
public:
    TextCanvas(int width, int height, std::uint32_t fill, HFONT font) : Canvas(width, height, fill), font_(font) {
        previous_ = SelectObject(dc, font);
    }
    ~TextCanvas() {
        SelectObject(dc, previous_);
        DeleteObject(font_);
    }

    BOOL Text(int x, int y, std::string_view text, COLORREF colour, int mode = TRANSPARENT) {
        SetBkMode(dc, mode);
        SetTextColor(dc, colour);
        return TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
    }

    // The smallest box holding every pixel that is not ground.
    layer::Box Extent(std::uint32_t ground) const {
        const layer::PixelView v = View();
        layer::Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < v.height; ++y) {
            for (int x = 0; x < v.width; ++x) {
                if (v.Row(y)[x] == ground) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
        return box.Empty() ? layer::Box{} : box;
    }

    std::vector<std::uint32_t> Pixels() const {
        const layer::PixelView v = View();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.width);
        return out;
    }

private:
    HFONT font_;
    HGDIOBJ previous_;
};

// The cell a text fills with OPAQUE, which is its advances wide and its cell
// high. Its strokes are drawn in the ground colour, so that ink reaching past
// the cell does not count; no text covers a whole edge of its cell.
layer::Box Cell(int height, std::string_view text, int x = 10, int y = 20) {
    TextCanvas canvas(1100, 700, kGround, MakeFont(height));
    EXPECT_TRUE(canvas.Text(x, y, text, kGround, OPAQUE));
    return canvas.Extent(kGround);
}

bool Inside(const layer::Box& inner, const layer::Box& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const layer::Box& b) {
    std::ostringstream out;
    out << "[" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
    return out.str();
}

struct GameText {
    int height;
    int x;
    int y;
    std::string_view bytes;
    COLORREF colour;
};

constexpr COLORREF kWhiteText = 0xFFFFFF;
constexpr COLORREF kRedText = 0x0000FF;

// The game's texts where the title and end screens draw them.
// "VELDRAKE"
constexpr GameText kTitle{80, 0, 0, "VELDRAKE"sv, kWhiteText};
constexpr GameText kHeadings[] = {
    // "ヴェルドレイク"
    {45, 0, 60, "\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N"sv, kWhiteText},
    // "実戦兵(階級軍曹以下)向け訓練プログラム"
    {45, 0, 95,
     "\x8e\xc0\x90\xed\x95\xba(\x8aK\x8b\x89\x8cR\x91\x82\x88\xc8\x89\xba)\x8c\xfc\x82\xaf\x8cP"
     "\x97\xfb\x83v\x83\x8d\x83O\x83\x89\x83\x80"sv,
     kWhiteText},
};
// "認証コードを入力せよ(TOMBLO)"
constexpr GameText kPrompt{35, 60, 320, "\x94" "F\x8f\xd8\x83R\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82\xb9\x82\xe6(TOMBLO)"sv,
                           kWhiteText};
// "16％Complete" to "100％Complete"
constexpr std::string_view kProgress[] = {
    "16\x81\x93" "Complete"sv, "33\x81\x93" "Complete"sv, "49\x81\x93" "Complete"sv,
    "66\x81\x93" "Complete"sv, "83\x81\x93" "Complete"sv, "100\x81\x93" "Complete"sv,
};
// "＊"
constexpr std::string_view kMark = "\x81\x96"sv;
constexpr std::string_view kCode[] = {"T"sv, "O"sv, "M"sv, "B"sv, "L"sv, "O"sv};
// "認証されました:SPACEで進む"
constexpr GameText kCompletion{45, 65, 360,
                               "\x94" "F\x8f\xd8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd:SPACE\x82\xc5\x90i\x82\xde"sv,
                               kBlack};
// "※これは戦争ゲームです/制作:KESTRAVON開発チーム(2026年)"
constexpr GameText kFooter{25, 0, 555,
                           "\x81\xa6\x82\xb1\x82\xea\x82\xcd\x90\xed\x91\x88\x83Q\x81[\x83\x80\x82\xc5\x82\xb7/\x90\xa7"
                           "\x8d\xec:KESTRAVON\x8aJ\x94\xad\x83`\x81[\x83\x80(2026\x94N)"sv,
                           kBlack};
// "とりあえずここまで"
constexpr GameText kEnd{25, 0, 0, "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xb1\x82\xb1\x82\xdc\x82\xc5"sv, kRedText};

// The texts of the title screen at one access step, in the order it draws them.
std::vector<GameText> TitleTexts(int step) {
    std::vector<GameText> texts{kTitle, kHeadings[0], kHeadings[1]};
    texts.push_back(step == 0 ? kPrompt : GameText{45, 60, 320, kProgress[step - 1], kWhiteText});
    for (int p = 1; p <= step; ++p) texts.push_back({45, 65 + 30 * (p - 1), 280, p < step ? kMark : kCode[p - 1], kBlack});
    if (step == 6) texts.push_back(kCompletion);
    texts.push_back(kFooter);
    return texts;
}

TEST(FontMetrics, HeightIsTheCellAndTheBaselineSitsAtTheAscent) {
    struct Case {
        int height;
        int cell;
        int ascent;
    };
    // Noto Sans CJK JP: 1000 units to the em, win ascent 1160, win descent 288.
    const Case cases[] = {
        {80, 80, 64}, {45, 45, 36}, {35, 35, 28}, {25, 25, 20},
        {-55, 80, 64},  // an em of 55 pixels
        {0, 16, 13},    // the default cell
    };
    for (const Case& c : cases) {
        const layer::Box cell = Cell(c.height, "VELDRAKE"sv);
        EXPECT_EQ(cell.top, 20) << c.height;
        EXPECT_EQ(cell.left, 10) << c.height;
        EXPECT_EQ(cell.bottom - cell.top, c.cell) << c.height;

        // "E" stands on the baseline: its last row of ink is the one above it.
        TextCanvas canvas(200, 200, kWhite, MakeFont(c.height));
        canvas.Text(10, 20, "E"sv, kBlack);
        const layer::Box ink = canvas.Extent(kWhite);
        EXPECT_EQ(ink.bottom, 20 + c.ascent) << c.height;
        const layer::PixelView v = canvas.View();
        EXPECT_NE(std::count(v.Row(ink.bottom - 1), v.Row(ink.bottom - 1) + v.width, 0u), 0) << c.height << ": the foot of E is solid";
    }
}

// The whole em that comes nearest to making a cell height in Noto Sans CJK JP.
long NotoPpem(int cellHeight) { return std::lround(cellHeight * 1000.0 / (1160 + 288)); }

// The face the layer should land on, opened by FreeType itself at the whole em
// that makes the given cell height.
class NotoFace {
public:
    explicit NotoFace(int cellHeight) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK JP:bold:lang=ja"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        EXPECT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetString(match, FC_FAMILY, 0, &family);
        EXPECT_STREQ(reinterpret_cast<const char*>(family), "Noto Sans CJK JP") << "fonts-noto-cjk is installed";

        FT_Init_FreeType(&library_);
        EXPECT_EQ(FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face), 0);
        FcPatternDestroy(match);
        FT_Set_Char_Size(face, 0, NotoPpem(cellHeight) * 64, 72, 72);
    }
    ~NotoFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }
    NotoFace(const NotoFace&) = delete;
    NotoFace& operator=(const NotoFace&) = delete;

    FT_Face face = nullptr;

private:
    FT_Library library_ = nullptr;
};

// FreeType's own advances, hinted, for a code page 932 text in the face at
// that cell height.
int NotoAdvances(std::string_view text, int cellHeight) {
    const NotoFace noto(cellHeight);
    int width = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const layer::Cp932Char c = layer::DecodeCp932(bytes + i, text.size() - i);
        i += static_cast<std::size_t>(c.length);
        FT_Load_Glyph(noto.face, FT_Get_Char_Index(noto.face, c.code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        width += static_cast<int>((noto.face->glyph->advance.x + 32) >> 6);
    }
    return width;
}

TEST(FontMetrics, TitleIsAsWideAsTheFaceAdvances) {
    const layer::Box cell = Cell(80, "VELDRAKE"sv);
    EXPECT_EQ(cell.right - cell.left, NotoAdvances("VELDRAKE"sv, 80));
    EXPECT_EQ(Cell(80, "VELDRAK"sv).right + Cell(80, "E"sv).right - 10, cell.right) << "each glyph advances by its own width";
}

// Each of the game's texts is as wide as the face's advances at the whole em
// nearest to its cell (55, 31, 24 and 17 pixels for cells of 80, 45, 35 and
// 25); scaled by the fraction, the prompt and the footer would be 3 pixels
// wider and "M" one.
TEST(FontMetrics, GameTextsAdvanceByTheWholeEm) {
    struct Case {
        int height;
        std::string_view text;
        long ppem;
        int width;
    };
    const Case cases[] = {
        {kTitle.height, kTitle.bytes, 55, 284},
        {kHeadings[0].height, kHeadings[0].bytes, 31, 217},
        {kHeadings[1].height, kHeadings[1].bytes, 31, 582},
        {kPrompt.height, kPrompt.bytes, 24, 359},
        {45, kProgress[0], 31, 215}, {45, kProgress[1], 31, 215}, {45, kProgress[2], 31, 215},
        {45, kProgress[3], 31, 215}, {45, kProgress[4], 31, 215}, {45, kProgress[5], 31, 233},
        {45, kMark, 31, 31},
        {45, kCode[0], 31, 19}, {45, kCode[1], 31, 24}, {45, kCode[2], 31, 26},
        {45, kCode[3], 31, 21}, {45, kCode[4], 31, 18},
        {kCompletion.height, kCompletion.bytes, 31, 419},
        {kFooter.height, kFooter.bytes, 17, 492},
        {kEnd.height, kEnd.bytes, 17, 153},
    };
    for (const Case& c : cases) {
        const std::string name = ::testing::PrintToString(std::string(c.text));
        EXPECT_EQ(NotoPpem(c.height), c.ppem) << name;
        const layer::Box cell = Cell(c.height, c.text);
        EXPECT_EQ(cell.right - cell.left, c.width) << name << " at " << c.height;
        EXPECT_EQ(NotoAdvances(c.text, c.height), c.width) << name << ": FreeType's own at ppem " << c.ppem;
    }
}

TEST(TextOut, GameTextsInkStaysInsideTheirCells) {
    std::vector<GameText> texts = TitleTexts(6);
    texts.push_back(kPrompt);
    texts.push_back(kEnd);
    for (const std::string_view progress : kProgress) texts.push_back({45, 60, 320, progress, kWhiteText});
    for (const GameText& t : texts) {
        const std::string name = ::testing::PrintToString(std::string(t.bytes));
        const layer::Box cell = Cell(t.height, t.bytes, 20, 30);
        EXPECT_EQ(cell.bottom - cell.top, t.height) << name;
        TextCanvas canvas(1100, 200, 0x000000, MakeFont(t.height));
        canvas.Text(20, 30, t.bytes, kWhiteText);
        const layer::Box ink = canvas.Extent(0x000000);
        EXPECT_FALSE(ink.Empty()) << name;
        // "V" and "A" reach a few units of the em past their advance on both
        // sides, which shows as a column of faint ink just outside the cell.
        const layer::Box overhang{cell.left - 1, cell.top, cell.right + 1, cell.bottom};
        EXPECT_TRUE(Inside(ink, overhang)) << name << ": ink " << Describe(ink) << ", cell " << Describe(cell);
    }
}

TEST(TextOut, TransparentTextKeepsThePixelsBetweenItsStrokes) {
    // Over a white box, black text leaves exactly the white that OPAQUE would
    // have painted there: OPAQUE is a white cell, then the same strokes.
    TextCanvas opaque(700, 140, kGround, MakeFont(80));
    opaque.Text(10, 20, "VELDRAKE"sv, kBlack, OPAQUE);
    const layer::Box cell = Cell(80, "VELDRAKE"sv, 10, 20);
    TextCanvas transparent(700, 140, kGround, MakeFont(80));
    const HBRUSH white = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const HGDIOBJ pen = SelectObject(transparent.dc, CreatePen(PS_SOLID, 0, 0xFFFFFF));
    SelectObject(transparent.dc, white);
    Rectangle(transparent.dc, cell.left, cell.top, cell.right, cell.bottom);
    DeleteObject(SelectObject(transparent.dc, pen));
    transparent.Text(10, 20, "VELDRAKE"sv, kBlack);
    EXPECT_EQ(transparent.Pixels(), opaque.Pixels());
    EXPECT_GT(transparent.Where(kWhite).size(), transparent.Where(0).size()) << "white between the strokes";
}

TEST(TextOut, CoverageBlendsEachPixelTowardsTheTextColour) {
    constexpr int kWidth = 460;
    constexpr int kHeight = 100;
    std::mt19937 random(932);
    TextCanvas canvas(kWidth, kHeight, 0, MakeFont(80));
    const layer::PixelView v = canvas.View();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) v.Row(y)[x] = random() & 0xFFFFFF;
    const std::vector<std::uint32_t> before = canvas.Pixels();
    const COLORREF colour = 0x277FFF;
    const std::uint32_t rgb = layer::Rgb(colour);
    canvas.Text(5, 5, "VELDRAKE"sv, colour);
    const std::vector<std::uint32_t> after = canvas.Pixels();

    int solid = 0;
    int partial = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        bool blended = false;
        for (int a = 1; a <= 255 && !blended; ++a) {
            std::uint32_t expected = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>(before[i] >> shift & 0xFF);
                const int c = static_cast<int>(rgb >> shift & 0xFF);
                expected |= static_cast<std::uint32_t>(d + (c - d) * a / 255) << shift;
            }
            blended = expected == after[i];
        }
        EXPECT_TRUE(blended) << "pixel " << i % kWidth << ", " << i / kWidth;
        (after[i] == rgb ? solid : partial) += 1;
    }
    EXPECT_GT(solid, 1000) << "fully covered pixels take exactly the text colour";
    EXPECT_GT(partial, 100) << "edges are antialiased";
}

// The grey levels inside a box of an image, rows top-down.
using Grey = std::vector<std::vector<int>>;

// The smallest part of a grey image that holds all its non-zero levels.
Grey Trimmed(const Grey& grey) {
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    for (int y = 0; y < static_cast<int>(grey.size()); ++y) {
        for (int x = 0; x < static_cast<int>(grey[y].size()); ++x) {
            if (!grey[y][x]) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    Grey trimmed;
    for (int y = top; y < bottom; ++y) trimmed.emplace_back(grey[y].begin() + left, grey[y].begin() + right);
    return trimmed;
}

// White over black draws each pixel's coverage as its grey level, in all three
// channels: that must be FreeType's own rendering of the glyph, level for level.
TEST(TextOut, GreyLevelsAreTheFacesOwnCoverage) {
    for (const int height : {80, 25}) {
        const NotoFace noto(height);
        for (const char letter : "VELDRAKE%*"sv) {
            TextCanvas canvas(200, 200, 0, MakeFont(height));
            canvas.Text(50, 50, std::string_view(&letter, 1), kWhiteText);
            const layer::PixelView v = canvas.View();
            Grey drawn(static_cast<std::size_t>(v.height));
            for (int y = 0; y < v.height; ++y) {
                for (int x = 0; x < v.width; ++x) {
                    const std::uint32_t p = v.Row(y)[x];
                    EXPECT_EQ(p, (p & 0xFF) * 0x010101u) << letter << " at " << x << ", " << y;
                    drawn[y].push_back(static_cast<int>(p & 0xFF));
                }
            }
            FT_Load_Char(noto.face, static_cast<unsigned char>(letter), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
            FT_Render_Glyph(noto.face->glyph, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bitmap = noto.face->glyph->bitmap;
            Grey rendered(bitmap.rows);
            for (unsigned y = 0; y < bitmap.rows; ++y)
                for (unsigned x = 0; x < bitmap.width; ++x) rendered[y].push_back(bitmap.buffer[y * bitmap.pitch + x]);
            EXPECT_EQ(Trimmed(drawn), Trimmed(rendered)) << letter << " at height " << height;
        }
    }
}

// White over black draws each pixel's coverage as its grey level. Every colour
// over noise must then come out as that coverage's blend, pixel for pixel, and
// every pixel without coverage must stay as it was.
TEST(TextOut, EveryColourBlendsByEachPixelsOwnCoverage) {
    constexpr int kWidth = 460;
    constexpr int kHeight = 100;
    TextCanvas grey(kWidth, kHeight, 0, MakeFont(80));
    grey.Text(5, 5, "VELDRAKE"sv, kWhiteText);
    const std::vector<std::uint32_t> coverage = grey.Pixels();
    std::mt19937 random(35);
    for (const COLORREF colour : {COLORREF{0x277FFF}, kWhiteText, kBlack, kRedText, COLORREF{0x808080}}) {
        TextCanvas canvas(kWidth, kHeight, 0, MakeFont(80));
        const layer::PixelView v = canvas.View();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) v.Row(y)[x] = random() & 0xFFFFFF;
        const std::vector<std::uint32_t> before = canvas.Pixels();
        canvas.Text(5, 5, "VELDRAKE"sv, colour);
        const std::vector<std::uint32_t> after = canvas.Pixels();
        const std::uint32_t rgb = layer::Rgb(colour);
        int wrong = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int a = static_cast<int>(coverage[i] & 0xFF);
            std::uint32_t expected = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>(before[i] >> shift & 0xFF);
                const int c = static_cast<int>(rgb >> shift & 0xFF);
                expected |= static_cast<std::uint32_t>(d + (c - d) * a / 255) << shift;
            }
            wrong += after[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << "colour " << std::hex << colour;
    }
}

TEST(TextOut, ClipsToTheTargetLikeAWindowOntoALargerOne) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 60;
    constexpr int kMargin = 700;
    TextCanvas large(kWidth + 2 * kMargin, kHeight + 2 * kMargin, kGround, MakeFont(80));
    large.Text(kMargin, kMargin, "VELDRAKE"sv, kBlack);
    const struct {
        int x, y;
    } offsets[] = {{0, 0}, {-37, -21}, {-200, 10}, {150, 20}, {250, 40}, {-650, -70}, {-10, 59}, {299, -79}};
    for (const auto& offset : offsets) {
        TextCanvas small(kWidth, kHeight, kGround, MakeFont(80));
        EXPECT_TRUE(small.Text(offset.x, offset.y, "VELDRAKE"sv, kBlack));
        const layer::PixelView v = small.View();
        const layer::PixelView whole = large.View();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += v.Row(y)[x] != whole.Row(kMargin + y - offset.y)[kMargin + x - offset.x];
        EXPECT_EQ(wrong, 0) << offset.x << ", " << offset.y;
    }
    for (const int far : {INT_MIN, INT_MIN + 1, -100000, 100000, INT_MAX - 1, INT_MAX}) {
        TextCanvas small(kWidth, kHeight, kGround, MakeFont(80));
        EXPECT_TRUE(small.Text(far, 0, "VELDRAKE"sv, kBlack, OPAQUE));
        EXPECT_TRUE(small.Text(0, far, "VELDRAKE"sv, kBlack, OPAQUE));
        EXPECT_TRUE(small.Extent(kGround).Empty()) << far;
    }
}

using kestravon_test::GuardedBytes;

TEST(TextOut, DrawsExactlyCountBytes) {
    const auto draw = [](std::string_view text) {
        TextCanvas canvas(200, 100, kWhite, MakeFont(45));
        EXPECT_TRUE(canvas.Text(10, 10, text, kBlack));
        return canvas.Pixels();
    };
    // "＊" with its count of 2, and cut after its lead byte, which then stands
    // for no character just as a byte that is never one does.
    const GuardedBytes mark(kMark);
    const GuardedBytes cut("A\x81"sv);
    const std::vector<std::uint32_t> nothing = draw("\x80"sv);
    EXPECT_NE(draw(mark.view(2)), nothing);
    EXPECT_NE(draw(mark.view(2)), draw("A"sv));
    EXPECT_EQ(draw(mark.view(1)), nothing);
    EXPECT_EQ(draw(cut.view(2)), draw("A\x80"sv));
    // "とりあえずここまで" with its count of 18 draws all nine characters.
    const GuardedBytes end(kEnd.bytes);
    ASSERT_EQ(kEnd.bytes.size(), 18u);
    const int fullWidth = Cell(25, "\x82\xc6"sv).right - 10;
    EXPECT_EQ(Cell(25, end.view(18)).right - 10, 9 * fullWidth) << "nine full-width cells";
    EXPECT_EQ(draw(end.view(0)), draw(""sv));
}

TEST(TextOut, BadArgumentsFailWithoutEffect) {
    TextCanvas canvas(50, 50, kGround, MakeFont(25));
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, nullptr, 1));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, "A", -1));
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "A", 0));
    EXPECT_TRUE(canvas.Extent(kGround).Empty());

    EXPECT_EQ(SetBkMode(nullptr, TRANSPARENT), 0);
    EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE) << "a new device context is OPAQUE";
    EXPECT_EQ(SetBkMode(canvas.dc, 3), 0);
    EXPECT_EQ(SetBkMode(canvas.dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextColor(nullptr, 0x123456), 0xFFFFFFFFu);
    EXPECT_EQ(SetTextColor(canvas.dc, 0x123456), 0u) << "a new device context draws black";
    EXPECT_EQ(SetTextColor(canvas.dc, 0x654321), 0x123456u);
}

TEST(Fonts, CreationFailsOnlyWhenMadeToOrBeyondTheLargestHeight) {
    const int before = layer::testing::LiveObjects();
    layer::SetFault(layer::Fault::CreateFontA, true);
    EXPECT_FALSE(MakeFont(80));
    layer::SetFault(layer::Fault::CreateFontA, false);
    EXPECT_EQ(layer::testing::LiveObjects(), before);
    for (const int height : {INT_MIN, -1025, 1025, INT_MAX}) EXPECT_FALSE(MakeFont(height)) << height;
    for (const int height : {-1024, 1, 1024}) {
        HFONT font = MakeFont(height);
        EXPECT_TRUE(font) << height;
        EXPECT_TRUE(DeleteObject(font));
    }
    EXPECT_EQ(layer::testing::LiveObjects(), before);
}

TEST(Fonts, MakingAFontEveryTickLeavesOneAlive) {
    Canvas canvas(10, 10);
    const int before = layer::testing::LiveObjects();
    HFONT current = nullptr;
    for (int tick = 0; tick < 1000; ++tick) {
        for (const int height : {80, 45, 35, 25}) {
            HFONT font = MakeFont(height);
            ASSERT_TRUE(font);
            SelectObject(canvas.dc, font);
            if (current) {
                EXPECT_TRUE(DeleteObject(current));
            }
            current = font;
        }
    }
    EXPECT_EQ(layer::testing::LiveObjects(), before + 1);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(current);
    EXPECT_EQ(layer::testing::LiveObjects(), before);
}

TEST(Fonts, AnyFaceNameDrawsSomething) {
    struct Case {
        const char* name;
        const char* face;
        int weight;
        DWORD charSet;
    };
    const Case cases[] = {
        {"not installed", "No Such Face", FW_BOLD, ANSI_CHARSET},
        {"no name", nullptr, 0, DEFAULT_CHARSET},
        {"empty", "", FW_NORMAL, SHIFTJIS_CHARSET},
        {"not code page 932", "\xff\xfe\x80", FW_BOLD, SHIFTJIS_CHARSET},
        {"longer than a face name", "Noto Sans CJK JP Noto Sans CJK JP Noto Sans CJK JP", FW_BOLD, SHIFTJIS_CHARSET},
    };
    for (const Case& c : cases) {
        TextCanvas canvas(600, 100, kGround, MakeFont(45, c.face, c.weight, c.charSet));
        canvas.Text(0, 0, "VELDRAKE"sv, kBlack);
        EXPECT_FALSE(canvas.Extent(kGround).Empty()) << c.name;
    }
}

// An installed family of which fontconfig has no bold face, so that asking for
// bold makes it embolden the regular one; empty when every family has a bold face.
std::string RegularOnlyFamily() {
    FcPattern* outlines = FcPatternCreate();
    FcPatternAddBool(outlines, FC_OUTLINE, FcTrue);
    FcObjectSet* families = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* list = FcFontList(nullptr, outlines, families);
    std::string found;
    for (int i = 0; list && i < list->nfont && found.empty(); ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(list->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
        const std::string family(reinterpret_cast<const char*>(name));
        if (family.size() > 31 || std::any_of(family.begin(), family.end(), [](char c) { return c & 0x80; })) continue;
        FcPattern* bold = FcPatternCreate();
        FcPatternAddString(bold, FC_FAMILY, name);
        FcPatternAddInteger(bold, FC_WEIGHT, FC_WEIGHT_BOLD);
        FcConfigSubstitute(nullptr, bold, FcMatchPattern);
        FcDefaultSubstitute(bold);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, bold, &result);
        FcChar8* matched = nullptr;
        FcBool embolden = FcFalse;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
            family == reinterpret_cast<const char*>(matched) &&
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
            found = family;
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(bold);
    }
    if (list) FcFontSetDestroy(list);
    FcObjectSetDestroy(families);
    FcPatternDestroy(outlines);
    return found;
}

TEST(Fonts, BoldOfARegularOnlyFaceIsEmboldened) {
    const std::string family = RegularOnlyFamily();
    if (family.empty()) GTEST_SKIP() << "every installed family has a bold face";
    const auto ink = [&](int weight) {
        TextCanvas canvas(700, 100, kWhite, MakeFont(45, family.c_str(), weight, ANSI_CHARSET));
        canvas.Text(10, 10, "VELDRAKE"sv, kBlack);
        long sum = 0;
        for (const std::uint32_t p : canvas.Pixels()) sum += 255 - static_cast<long>(p & 0xFF);
        return sum;
    };
    EXPECT_GT(ink(FW_BOLD), ink(FW_NORMAL) * 11 / 10) << family;
}

TEST(Fonts, NewDeviceContextDrawsInASixteenPixelCell) {
    Canvas canvas(300, 100, kGround);
    SetTextColor(canvas.dc, kBlack);
    // "とりあえずここまで"
    ASSERT_TRUE(TextOutA(canvas.dc, 5, 7, kEnd.bytes.data(), 18));
    const std::set<std::pair<int, int>> ground = canvas.Where(kGround);
    int top = 100;
    int bottom = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            if (!ground.count({x, y})) top = std::min(top, y), bottom = std::max(bottom, y + 1);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom - top, 16);
    int dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) dark += (canvas.At(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 100) << "the characters are drawn";
}

// Writes the screen's pixels as a binary PPM.
void WritePpm(const Canvas& canvas, const std::string& path) {
    const layer::PixelView v = canvas.View();
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << v.width << " " << v.height << "\n255\n";
    for (int y = 0; y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) {
            const std::uint32_t p = v.Row(y)[x];
            out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
        }
    }
}

void Fill(HDC dc, int left, int top, int width, int height, COLORREF colour, bool filled) {
    const LOGBRUSH brush{static_cast<UINT>(filled ? BS_SOLID : BS_NULL), colour, 0};
    const HGDIOBJ pen = SelectObject(dc, CreatePen(PS_SOLID, 0, colour));
    const HGDIOBJ oldBrush = SelectObject(dc, CreateBrushIndirect(&brush));
    Rectangle(dc, left, top, left + width, top + height);
    DeleteObject(SelectObject(dc, oldBrush));
    DeleteObject(SelectObject(dc, pen));
}

// The title screen's texts over its boxes at steps 0 and 6, and the end
// screen's text, each text inside the 1035 by 615 screen. With
// KESTRAVON_TEXT_PICTURES naming a folder, the screens are written there as
// PPM files, for a person to look at.
TEST(TextOut, TitleScreenTextsFitTheScreen) {
    constexpr int kScreenWidth = 1035;
    constexpr int kScreenHeight = 615;
    const char* folder = std::getenv("KESTRAVON_TEXT_PICTURES");
    for (const int step : {0, 6, -1}) {
        Canvas screen(kScreenWidth, kScreenHeight, step < 0 ? 0x000000 : 0x283048);
        std::vector<GameText> texts{kEnd};
        if (step >= 0) {
            // A light band where the black footer lies, the input box and the bar.
            Fill(screen.dc, 0, 545, kScreenWidth, 70, 0xC8D0D0, true);
            Fill(screen.dc, 60, 280, 185, 40, 0xFFFFFF, true);
            Fill(screen.dc, 60, 280, 185, 40, 0, false);
            Fill(screen.dc, 61, 281, 183, 38, 0, false);
            Fill(screen.dc, 60, 360, step == 0 ? 5 : 480, 40, 0x277FFF, true);
            Fill(screen.dc, 60, 360, 480, 40, 0, false);
            Fill(screen.dc, 61, 361, 478, 38, 0, false);
            texts = TitleTexts(step);
        }
        for (const GameText& t : texts) {
            const std::string name = ::testing::PrintToString(std::string(t.bytes));
            const layer::Box cell = Cell(t.height, t.bytes, t.x, t.y);
            EXPECT_LE(cell.right, kScreenWidth) << name;
            EXPECT_LE(cell.bottom, kScreenHeight) << name;
            HFONT font = MakeFont(t.height);
            const HGDIOBJ previous = SelectObject(screen.dc, font);
            SetBkMode(screen.dc, TRANSPARENT);
            SetTextColor(screen.dc, t.colour);
            EXPECT_TRUE(TextOutA(screen.dc, t.x, t.y, t.bytes.data(), static_cast<int>(t.bytes.size())));
            SelectObject(screen.dc, previous);
            DeleteObject(font);
        }
        if (folder) {
            WritePpm(screen, std::string(folder) + "/" + (step < 0 ? "end" : "title-step" + std::to_string(step)) + ".ppm");
        }
    }
}

}  // namespace
