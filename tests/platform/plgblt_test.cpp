// Parallelogram copies: which source pixel lands on each destination pixel.
#include "canvas.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using kestravon_test::Canvas;
using Picture = std::vector<std::string>;

// Pictures are drawn in characters: each pixel holds its character's code, so
// a picture reads back as the same strings.
constexpr char kGround = '.';
const Picture kSource = {"abc", "def"};

void Paint(const Canvas& canvas, const Picture& picture) {
    for (std::size_t y = 0; y < picture.size(); ++y)
        for (std::size_t x = 0; x < picture[y].size(); ++x)
            canvas.View().Row(static_cast<int>(y))[x] = static_cast<unsigned char>(picture[y][x]);
}

Picture Read(const Canvas& canvas) {
    const layer::PixelView v = canvas.View();
    Picture picture(static_cast<std::size_t>(v.height), std::string(static_cast<std::size_t>(v.width), ' '));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) picture[y][x] = static_cast<char>(v.Row(y)[x]);
    return picture;
}

Picture Ground(int width, int height) {
    return Picture(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), kGround));
}

// A monochrome bitmap: '#' white (copy), anything else black (keep).
HBITMAP Mask(const Picture& picture) {
    layer::BitmapData data;
    data.width = static_cast<int>(picture[0].size());
    data.height = static_cast<int>(picture.size());
    data.bitsPerPixel = 1;
    for (const std::string& row : picture)
        for (char c : row) data.pixels.push_back(c == '#' ? 0xFFFFFFu : 0u);
    return layer::AddBitmap(std::move(data));
}

struct Drawn {
    BOOL result;
    Picture picture;
};

Drawn Draw(std::array<POINT, 3> points, int srcX, int srcY, int width, int height,
           HBITMAP mask = nullptr, int maskX = 0, int maskY = 0) {
    Canvas from(3, 2);
    Paint(from, kSource);
    Canvas to(7, 5, kGround);
    const BOOL result =
        PlgBlt(to.dc, points.data(), from.dc, srcX, srcY, width, height, mask, maskX, maskY);
    return {result, Read(to)};
}

TEST(PlgBltTest, MapsEachDestinationPixelCentreToItsSourcePixel) {
    struct Case {
        const char* name;
        std::array<POINT, 3> points;
        int srcX, srcY, width, height;
        Picture want;
    };
    const Case cases[] = {
        {"moved", {{{2, 1}, {5, 1}, {2, 3}}}, 0, 0, 3, 2,
         {".......", "..abc..", "..def..", ".......", "......."}},
        {"part of the source", {{{0, 0}, {2, 0}, {0, 1}}}, 1, 1, 2, 1,
         {"ef.....", ".......", ".......", ".......", "......."}},
        {"quarter turn clockwise", {{{5, 1}, {5, 4}, {3, 1}}}, 0, 0, 3, 2,
         {".......", "...da..", "...eb..", "...fc..", "......."}},
        {"quarter turn anticlockwise", {{{1, 4}, {1, 1}, {3, 4}}}, 0, 0, 3, 2,
         {".......", ".cf....", ".be....", ".ad....", "......."}},
        {"half turn", {{{5, 3}, {2, 3}, {5, 1}}}, 0, 0, 3, 2,
         {".......", "..fed..", "..cba..", ".......", "......."}},
        {"mirrored", {{{5, 1}, {2, 1}, {5, 3}}}, 0, 0, 3, 2,
         {".......", "..cba..", "..fed..", ".......", "......."}},
        {"doubled", {{{0, 0}, {6, 0}, {0, 4}}}, 0, 0, 3, 2,
         {"aabbcc.", "aabbcc.", "ddeeff.", "ddeeff.", "......."}},
        {"halved", {{{0, 0}, {2, 0}, {0, 1}}}, 0, 0, 3, 2,
         {"df.....", ".......", ".......", ".......", "......."}},
        {"sheared", {{{0, 0}, {3, 0}, {2, 2}}}, 0, 0, 3, 2,
         {"abc....", ".def...", ".......", ".......", "......."}},
        // Corners at pixel centres: a centre on the upper or left edge is in,
        // one on the lower or right edge is out.
        {"edges through pixel centres", {{{0, 0}, {3, 3}, {-2, 2}}}, 0, 0, 3, 2,
         {"a......", "bb.....", "ecc....", "ff.....", "......."}},
    };
    for (const Case& c : cases) {
        const Drawn drawn = Draw(c.points, c.srcX, c.srcY, c.width, c.height);
        EXPECT_TRUE(drawn.result) << c.name;
        EXPECT_EQ(drawn.picture, c.want) << c.name;
    }
}

TEST(PlgBltTest, ClipsToTheDestinationAndSkipsSourcePixelsOutsideTheBitmap) {
    struct Case {
        const char* name;
        std::array<POINT, 3> points;
        int srcX, srcY, width, height;
        Picture want;
    };
    const Case cases[] = {
        {"moved past the upper left", {{{-1, -1}, {2, -1}, {-1, 1}}}, 0, 0, 3, 2,
         {"ef.....", ".......", ".......", ".......", "......."}},
        {"moved past the lower right", {{{5, 4}, {8, 4}, {5, 6}}}, 0, 0, 3, 2,
         {".......", ".......", ".......", ".......", ".....ab"}},
        {"turned past the right", {{{8, 1}, {8, 4}, {6, 1}}}, 0, 0, 3, 2,
         {".......", "......d", "......e", "......f", "......."}},
        {"turned past the top", {{{3, -2}, {3, 1}, {1, -2}}}, 0, 0, 3, 2,
         {".fc....", ".......", ".......", ".......", "......."}},
        {"wholly outside", {{{20, 20}, {23, 20}, {20, 22}}}, 0, 0, 3, 2, Ground(7, 5)},
        {"moved, source past its right", {{{0, 0}, {3, 0}, {0, 2}}}, 1, 0, 3, 2,
         {"bc.....", "ef.....", ".......", ".......", "......."}},
        {"moved, source before its top", {{{0, 0}, {3, 0}, {0, 2}}}, 0, -1, 3, 2,
         {".......", "abc....", ".......", ".......", "......."}},
        {"turned, source past its bottom", {{{5, 1}, {5, 4}, {2, 1}}}, 0, 0, 3, 3,
         {".......", "...da..", "...eb..", "...fc..", "......."}},
        {"moved, source offset at the end of the range", {{{0, 0}, {3, 0}, {0, 2}}},
         std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 3, 2, Ground(7, 5)},
        {"turned, source offset at the end of the range", {{{5, 1}, {5, 4}, {3, 1}}},
         std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 3, 2, Ground(7, 5)},
    };
    for (const Case& c : cases) {
        const Drawn drawn = Draw(c.points, c.srcX, c.srcY, c.width, c.height);
        EXPECT_TRUE(drawn.result) << c.name;
        EXPECT_EQ(drawn.picture, c.want) << c.name;
    }
}

TEST(PlgBltTest, BlackMaskPixelsKeepTheDestination) {
    struct Case {
        const char* name;
        std::array<POINT, 3> points;
        Picture mask;
        int maskX, maskY;
        Picture want;
    };
    const Case cases[] = {
        {"moved", {{{0, 0}, {3, 0}, {0, 2}}}, {"#.#", "..#"}, 0, 0,
         {"a.c....", "..f....", ".......", ".......", "......."}},
        {"read at an offset", {{{0, 0}, {3, 0}, {0, 2}}}, {"....", ".#.#", "..##"}, 1, 1,
         {"a.c....", ".ef....", ".......", ".......", "......."}},
        {"repeated when smaller", {{{0, 0}, {3, 0}, {0, 2}}}, {"#."}, 0, 0,
         {"a.c....", "d.f....", ".......", ".......", "......."}},
        {"repeated before its start", {{{0, 0}, {3, 0}, {0, 2}}}, {"..#", "#.."}, -1, -1,
         {".b.....", "d......", ".......", ".......", "......."}},
        {"follows the source through a turn", {{{5, 1}, {5, 4}, {3, 1}}}, {"#.#", "..#"}, 0, 0,
         {".......", "....a..", ".......", "...fc..", "......."}},
    };
    for (const Case& c : cases) {
        const HBITMAP mask = Mask(c.mask);
        const Drawn drawn = Draw(c.points, 0, 0, 3, 2, mask, c.maskX, c.maskY);
        EXPECT_TRUE(drawn.result) << c.name;
        EXPECT_EQ(drawn.picture, c.want) << c.name;
        DeleteObject(mask);
    }
}

TEST(PlgBltTest, NothingToMapFailsWithoutDrawing) {
    struct Case {
        const char* name;
        std::array<POINT, 3> points;
        int width, height;
    };
    const Case cases[] = {
        {"no width", {{{0, 0}, {0, 0}, {0, 2}}}, 0, 2},
        {"no height", {{{0, 0}, {3, 0}, {0, 0}}}, 3, 0},
        {"negative width", {{{3, 0}, {0, 0}, {3, 2}}}, -3, 2},
        {"all three points the same", {{{2, 2}, {2, 2}, {2, 2}}}, 3, 2},
        {"points on one line", {{{0, 0}, {2, 1}, {4, 2}}}, 3, 2},
        {"points beyond the coordinate space", {{{0, 0}, {1 << 28, 0}, {0, 2}}}, 3, 2},
    };
    for (const Case& c : cases) {
        const Drawn drawn = Draw(c.points, 0, 0, c.width, c.height);
        EXPECT_FALSE(drawn.result) << c.name;
        EXPECT_EQ(drawn.picture, Ground(7, 5)) << c.name;
    }
}

TEST(PlgBltTest, BadHandlesFailWithoutDrawing) {
    Canvas from(3, 2);
    Paint(from, kSource);
    Canvas to(7, 5, kGround);
    const POINT points[3] = {{0, 0}, {3, 0}, {0, 2}};
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    HDC noBitmap = CreateCompatibleDC(nullptr);
    HBITMAP colourMask = CreateCompatibleBitmap(to.dc, 3, 2);
    HBITMAP staleMask = Mask({"###", "###"});
    DeleteObject(staleMask);

    EXPECT_FALSE(PlgBlt(nullptr, points, from.dc, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_FALSE(PlgBlt(stale, points, from.dc, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_FALSE(PlgBlt(to.dc, nullptr, from.dc, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_FALSE(PlgBlt(to.dc, points, nullptr, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_FALSE(PlgBlt(to.dc, points, stale, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_FALSE(PlgBlt(to.dc, points, from.dc, 0, 0, 3, 2, colourMask, 0, 0)) << "a mask must be monochrome";
    EXPECT_FALSE(PlgBlt(to.dc, points, from.dc, 0, 0, 3, 2, staleMask, 0, 0));
    EXPECT_EQ(Read(to), Ground(7, 5));

    // A memory device context's own 1 by 1 monochrome bitmap is a source like any other.
    EXPECT_TRUE(PlgBlt(to.dc, points, noBitmap, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_EQ(Read(to)[0], std::string(1, '\0') + "......");

    DeleteObject(colourMask);
    DeleteDC(noBitmap);
}

TEST(PlgBltTest, TurnWithinOneBitmapReadsTheSourceBeforeWriting) {
    Canvas canvas(3, 3);
    Paint(canvas, {"abc", "def", "ghi"});
    const POINT quarterTurn[3] = {{3, 0}, {3, 3}, {0, 0}};
    EXPECT_TRUE(PlgBlt(canvas.dc, quarterTurn, canvas.dc, 0, 0, 3, 3, nullptr, 0, 0));
    EXPECT_EQ(Read(canvas), (Picture{"gda", "heb", "ifc"}));

    Paint(canvas, {"abc", "def", "ghi"});
    const POINT down[3] = {{0, 1}, {3, 1}, {0, 3}};
    EXPECT_TRUE(PlgBlt(canvas.dc, down, canvas.dc, 0, 0, 3, 2, nullptr, 0, 0));
    EXPECT_EQ(Read(canvas), (Picture{"abc", "abc", "def"}));
}

TEST(PlgBltTest, RecordsThePointsOfEveryCallWithAValidDestinationWhenAsked) {
    Canvas from(3, 2);
    Canvas to(7, 5);
    const POINT turned[3] = {{5, 1}, {5, 4}, {3, 1}};
    const POINT empty[3] = {{1, 2}, {1, 2}, {1, 2}};
    PlgBlt(to.dc, empty, from.dc, 0, 0, 3, 2, nullptr, 0, 0);
    EXPECT_TRUE(layer::testing::PlgBltPoints().empty()) << "off until asked for";

    layer::testing::RecordPlgBltPoints();
    PlgBlt(to.dc, turned, from.dc, 0, 0, 3, 2, nullptr, 0, 0);
    PlgBlt(to.dc, empty, from.dc, 0, 0, 0, 0, nullptr, 0, 0);
    PlgBlt(nullptr, turned, from.dc, 0, 0, 3, 2, nullptr, 0, 0);

    const auto& recorded = layer::testing::PlgBltPoints();
    ASSERT_EQ(recorded.size(), 2u) << "a call that fails for its points is still seen";
    EXPECT_EQ(recorded[0][0].x, 5);
    EXPECT_EQ(recorded[0][1].y, 4);
    EXPECT_EQ(recorded[0][2].x, 3);
    EXPECT_EQ(recorded[1][2].y, 2);
    layer::testing::RecordPlgBltPoints(false);
    EXPECT_TRUE(layer::testing::PlgBltPoints().empty());
    PlgBlt(to.dc, turned, from.dc, 0, 0, 3, 2, nullptr, 0, 0);
    EXPECT_TRUE(layer::testing::PlgBltPoints().empty());
}

}  // namespace
