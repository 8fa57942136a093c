// Boxes and block copies: which pixels each one touches.
#include "canvas.h"
#include "headless.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using kestravon_test::Canvas;
using Pixels = std::set<std::pair<int, int>>;

constexpr std::uint32_t kPen = 0x0000FF;    // blue, as 0x00RRGGBB
constexpr std::uint32_t kBrush = 0xFF0000;  // red
constexpr std::uint32_t kGround = 0x00FF00;
constexpr int kSize = 10;

Pixels Area(int left, int top, int right, int bottom) {
    Pixels p;
    for (int y = std::max(top, 0); y < std::min(bottom, kSize); ++y)
        for (int x = std::max(left, 0); x < std::min(right, kSize); ++x) p.insert({x, y});
    return p;
}

Pixels Frame(int left, int top, int right, int bottom) {
    Pixels p = Area(left, top, right, bottom);
    for (const auto& inner : Area(left + 1, top + 1, right - 1, bottom - 1)) p.erase(inner);
    return p;
}

// Selects a blue pen and a red (or hollow) brush for the life of the object.
struct Tools {
    Tools(HDC dc, bool hollow) : dc(dc) {
        const LOGBRUSH b{static_cast<UINT>(hollow ? BS_NULL : BS_SOLID), 0x0000FF, 0};
        SelectObject(dc, CreatePen(PS_SOLID, 0, 0xFF0000));
        SelectObject(dc, CreateBrushIndirect(&b));
    }
    ~Tools() {
        DeleteObject(SelectObject(dc, GetStockObject(WHITE_PEN)));
        DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
    }
    HDC dc;
};

TEST(RectangleTest, PenDrawsTheOutermostRingAndBrushTheRest) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
        bool hollow;
        Pixels pen, brush;
    };
    const Case cases[] = {
        {"filled", 2, 1, 7, 5, false, Frame(2, 1, 7, 5), Area(3, 2, 6, 4)},
        {"hollow", 2, 1, 7, 5, true, Frame(2, 1, 7, 5), {}},
        {"swapped corners", 7, 5, 2, 1, false, Frame(2, 1, 7, 5), Area(3, 2, 6, 4)},
        {"one column", 3, 1, 4, 5, false, Area(3, 1, 4, 5), {}},
        {"two by two", 3, 1, 5, 3, false, Area(3, 1, 5, 3), {}},
        {"no width", 3, 1, 3, 5, false, {}, {}},
        {"clipped at the top left", -2, -3, 4, 3, false, Frame(-2, -3, 4, 3), Area(-1, -2, 3, 2)},
        {"clipped at the bottom right", 6, 7, 14, 15, false, Frame(6, 7, 14, 15), Area(7, 8, 13, 14)},
        {"wholly outside", 20, 20, 30, 30, false, {}, {}},
    };
    for (const Case& c : cases) {
        Canvas canvas(kSize, kSize, kGround);
        {
            Tools tools(canvas.dc, c.hollow);
            EXPECT_TRUE(Rectangle(canvas.dc, c.left, c.top, c.right, c.bottom)) << c.name;
        }
        EXPECT_EQ(canvas.Where(kPen), c.pen) << c.name;
        EXPECT_EQ(canvas.Where(kBrush), c.brush) << c.name;
        EXPECT_EQ(canvas.Where(kGround).size(), static_cast<std::size_t>(kSize * kSize) - c.pen.size() - c.brush.size())
            << c.name << ": nothing else touched";
    }
}

TEST(RectangleTest, TwoOutlinesMakeATwoPixelFrameAroundAWhiteBox) {
    // The title screen's input box: a white box, then two black outlines.
    Canvas canvas(300, 340, kGround);
    auto box = [&](int left, int top, int width, int height, COLORREF colour, bool filled) {
        const LOGBRUSH b{static_cast<UINT>(filled ? BS_SOLID : BS_NULL), colour, 0};
        SelectObject(canvas.dc, CreatePen(PS_SOLID, 0, colour));
        SelectObject(canvas.dc, CreateBrushIndirect(&b));
        Rectangle(canvas.dc, left, top, left + width, top + height);
        DeleteObject(SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(canvas.dc, GetStockObject(WHITE_PEN)));
    };
    box(60, 280, 185, 40, 0xFFFFFF, true);
    EXPECT_EQ(canvas.Where(0xFFFFFF).size(), 185u * 40u);
    EXPECT_EQ(canvas.At(60, 280), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(244, 319), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(245, 319), kGround);
    EXPECT_EQ(canvas.At(244, 320), kGround);

    box(60, 280, 185, 40, 0, false);
    box(61, 281, 183, 38, 0, false);
    Pixels black;
    for (int y = 280; y < 320; ++y)
        for (int x = 60; x < 245; ++x)
            if (x < 62 || x > 242 || y < 282 || y > 317) black.insert({x, y});
    EXPECT_EQ(canvas.Where(0), black);
    EXPECT_EQ(canvas.Where(0xFFFFFF).size(), 181u * 36u) << "the inside stays white";
}

TEST(BitBltTest, CopiesClippedToSourceAndDestination) {
    struct Case {
        const char* name;
        int x, y, width, height, srcX, srcY;
        Pixels copied;  // destination pixels that receive a source pixel
    };
    const Case cases[] = {
        {"inside", 2, 3, 3, 2, 1, 1, Area(2, 3, 5, 5)},
        {"past the destination", 8, 8, 5, 5, 0, 0, Area(8, 8, 10, 10)},
        {"before the destination", -2, -1, 4, 4, 0, 0, Area(0, 0, 2, 3)},
        {"past the source", 0, 0, 6, 6, 2, 2, Area(0, 0, 4, 4)},
        {"before the source", 0, 0, 4, 4, -1, -2, Area(1, 2, 4, 4)},
        {"empty", 0, 0, 0, 4, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Canvas from(6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) from.View().Row(y)[x] = 0x100000u | (x << 8) | y;
        Canvas to(kSize, kSize, kGround);
        EXPECT_TRUE(BitBlt(to.dc, c.x, c.y, c.width, c.height, from.dc, c.srcX, c.srcY, SRCCOPY)) << c.name;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool copied = c.copied.count({x, y}) > 0;
                const std::uint32_t want =
                    copied ? 0x100000u | ((x - c.x + c.srcX) << 8) | (y - c.y + c.srcY) : kGround;
                ASSERT_EQ(to.At(x, y), want) << c.name << " at " << x << "," << y;
            }
        }
    }
    Canvas a(2, 2), b(2, 2);
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 0x00EE0086)) << "only SRCCOPY";
}

TEST(BitBltTest, OverlappingCopyWithinOneBitmap) {
    Canvas canvas(1, 6);
    for (int y = 0; y < 6; ++y) canvas.View().Row(y)[0] = y;
    BitBlt(canvas.dc, 0, 1, 1, 5, canvas.dc, 0, 0, SRCCOPY);
    for (int y = 1; y < 6; ++y) EXPECT_EQ(canvas.At(0, y), static_cast<std::uint32_t>(y - 1));
}

// Fills and copies test the destination in blocks of pixels before writing
// them: a single pixel that differs, wherever it sits in a block or in the
// short block at a row's end, must still be written.
TEST(RasterTest, RedrawingOverNearlyTheSamePixelsLeavesNoneStale) {
    constexpr int kWide = 37, kHigh = 3;  // two whole blocks and five pixels a row
    const std::pair<int, int> odd[] = {{0, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}, {36, 2}, {36, 0}};
    const auto pattern = [](int x, int y) { return 0x200000u | static_cast<std::uint32_t>(x << 8 | y); };
    for (const auto& [x, y] : odd) {
        Canvas box(kWide, kHigh, kBrush);
        box.View().Row(y)[x] = kGround;
        {
            Tools tools(box.dc, false);
            Rectangle(box.dc, -1, -1, kWide + 1, kHigh + 1);
        }
        EXPECT_EQ(box.Where(kBrush).size(), static_cast<std::size_t>(kWide * kHigh))
            << "box over " << x << "," << y;

        Canvas from(kWide, kHigh), to(kWide, kHigh);
        for (int row = 0; row < kHigh; ++row) {
            for (int column = 0; column < kWide; ++column) {
                from.View().Row(row)[column] = to.View().Row(row)[column] = pattern(column, row);
            }
        }
        to.View().Row(y)[x] = kGround;
        BitBlt(to.dc, 0, 0, kWide, kHigh, from.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(to.At(x, y), pattern(x, y)) << "copy over " << x << "," << y;
        EXPECT_TRUE(to.Where(kGround).empty()) << "copy over " << x << "," << y;
    }
}

// A copy that repeats the last one into the same bitmap looks again only where
// either side was drawn into since; a drawing on either side, or a copy from
// elsewhere in between, must still show in the next copy's result.
TEST(RasterTest, RepeatedCopyPicksUpWhatChangedOnEitherSide) {
    constexpr int kWide = 200, kHigh = 4;  // tiles wider than a block, and more than one
    struct Case {
        const char* name;
        bool drawIntoSource;  // otherwise into the destination
        int left;             // the 2 by 2 box drawn in between
    };
    const Case cases[] = {
        {"source, first tile", true, 0}, {"source, across two tiles", true, 63},
        {"source, last tile", true, 198}, {"destination, first tile", false, 0},
        {"destination, across two tiles", false, 127}, {"destination, last tile", false, 198},
    };
    for (const Case& c : cases) {
        Canvas from(kWide, kHigh, kGround), other(kWide, kHigh, kPen), to(kWide, kHigh);
        BitBlt(to.dc, 0, 0, kWide, kHigh, from.dc, 0, 0, SRCCOPY);
        BitBlt(to.dc, 0, 0, 1, 1, other.dc, 0, 0, SRCCOPY);
        {
            Tools tools(c.drawIntoSource ? from.dc : to.dc, false);
            Rectangle(c.drawIntoSource ? from.dc : to.dc, c.left, 1, c.left + 2, 3);
        }
        BitBlt(to.dc, 0, 0, kWide, kHigh, from.dc, 0, 0, SRCCOPY);
        for (int y = 0; y < kHigh; ++y) {
            for (int x = 0; x < kWide; ++x) ASSERT_EQ(to.At(x, y), from.At(x, y)) << c.name << " at " << x << "," << y;
        }
        EXPECT_EQ(to.Where(kPen).size(), c.drawIntoSource ? 4u : 0u) << c.name;
    }
}

// A box that repeats an earlier one in the same colours looks again only where
// the bitmap was drawn into since; what was drawn over it must not survive.
TEST(RasterTest, RepeatedBoxCoversWhatWasDrawnOverItSince) {
    const std::pair<int, int> spots[] = {{0, 1}, {1, 1}, {70, 2}, {129, 3}, {64, 4}};
    for (const auto& [x, y] : spots) {
        Canvas box(140, 6, kGround), other(1, 1, kGround);
        Tools tools(box.dc, false);
        Rectangle(box.dc, 0, 1, 130, 5);
        const std::set<std::pair<int, int>> pen = box.Where(kPen), brush = box.Where(kBrush);
        BitBlt(box.dc, x, y, 1, 1, other.dc, 0, 0, SRCCOPY);
        Rectangle(box.dc, 0, 1, 130, 5);
        EXPECT_EQ(box.Where(kPen), pen) << "spot " << x << "," << y;
        EXPECT_EQ(box.Where(kBrush), brush) << "spot " << x << "," << y;
    }
}

}  // namespace
