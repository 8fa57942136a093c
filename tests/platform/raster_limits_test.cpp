// Block copies, parallelogram copies and boxes at the limits of int: every pixel
// they write lies inside the destination and comes from inside the source, with
// the change tracking off and on. Meant for the sanitizer build too, where a
// pixel addressed outside a bitmap ends the run.
#include "canvas.h"
#include "headless.h"
#include "layer_hooks.h"
#include "shown_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kestravon_test::Canvas;
using kestravon_test::ShownWindow;

constexpr int kWidth = 40, kHeight = 30;
constexpr std::uint32_t kGround = 0x00FF00;
constexpr COLORREF kTouch = 0xABCDEF;
constexpr std::uint32_t kTouchRgb = 0xEFCDAB;  // kTouch as 0x00RRGGBB

std::uint32_t Pattern(int x, int y) { return 0x100000u | static_cast<std::uint32_t>(x << 8 | y); }

void FillPattern(const layer::PixelView& view) {
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) view.Row(y)[x] = Pattern(x, y);
}

struct Move {
    const char* name;
    int x, y, width, height, srcX, srcY;
};

const Move kMoves[] = {
    {"inside", 2, 3, 5, 4, 1, 1},
    {"source at INT_MIN", 5, 0, 10, 10, INT_MIN, 0},
    {"source row at INT_MIN", 0, 5, 10, 10, 0, INT_MIN},
    {"4e9 apart, destination first", -2000000000, 0, 10, 10, 2000000000, 0},
    {"4e9 apart, source first", 2000000000, 0, 10, 10, -2000000000, 0},
    {"rows 4e9 apart", 0, -2000000000, 10, 10, 0, 2000000000},
    {"INT_MAX from INT_MIN", INT_MAX, INT_MAX, 10, 10, INT_MIN, INT_MIN},
    {"INT_MIN from INT_MAX", INT_MIN, INT_MIN, 10, 10, INT_MAX, INT_MAX},
    {"INT_MAX wide and high from the origin", 0, 0, INT_MAX, INT_MAX, 0, 0},
    {"INT_MAX wide from INT_MIN", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
    {"INT_MAX wide, moved", -10, -3, INT_MAX, INT_MAX, -20, 2},
    {"INT_MAX wide at INT_MAX", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    {"INT_MAX wide from INT_MAX", 0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    {"INT_MAX wide to INT_MIN + 1 from 0", INT_MIN + 1, 0, INT_MAX, 5, 0, 0},
    {"2^31 + 5 apart, near the source's end", 5, 1, 30, 20, INT_MIN + 10, 0},
};

enum class Call { BitBlt, PlgBlt };
enum class Into { OtherBitmap, SameBitmap, Window };

// The destination after the move over its pixels before, from the source's:
// each pixel the rectangle covers, in 64 bits, takes the source pixel that lies
// inside the source; every other one stays.
std::vector<std::uint32_t> Expected(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& from,
                                    const Move& m) {
    std::vector<std::uint32_t> after = before;
    for (std::int64_t y = 0; y < kHeight; ++y) {
        for (std::int64_t x = 0; x < kWidth; ++x) {
            if (x < m.x || x >= std::int64_t{m.x} + m.width || y < m.y || y >= std::int64_t{m.y} + m.height) continue;
            const std::int64_t sx = x - m.x + m.srcX, sy = y - m.y + m.srcY;
            if (sx < 0 || sx >= kWidth || sy < 0 || sy >= kHeight) continue;
            after[static_cast<std::size_t>(y * kWidth + x)] = from[static_cast<std::size_t>(sy * kWidth + sx)];
        }
    }
    return after;
}

std::vector<std::uint32_t> PixelsOf(const layer::PixelView& view) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < view.height; ++y) pixels.insert(pixels.end(), view.Row(y), view.Row(y) + view.width);
    return pixels;
}

// Does the move by BitBlt, or by PlgBlt onto the rectangle moved; returns what
// the call did and sets accepted to whether it must succeed: PlgBlt refuses
// corners beyond 2^27 - 1 from the origin, so also corners that are not ints.
bool Do(Call call, HDC to, HDC from, const Move& m, bool& accepted) {
    if (call == Call::BitBlt) {
        accepted = true;
        return BitBlt(to, m.x, m.y, m.width, m.height, from, m.srcX, m.srcY, SRCCOPY);
    }
    constexpr std::int64_t kLimit = (std::int64_t{1} << 27) - 1;
    const std::int64_t right = std::int64_t{m.x} + m.width, bottom = std::int64_t{m.y} + m.height;
    accepted = true;
    for (const std::int64_t c : {std::int64_t{m.x}, std::int64_t{m.y}, right, bottom}) {
        if (c > kLimit || c < -kLimit) accepted = false;
    }
    const auto narrow = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    const POINT points[3] = {{m.x, m.y}, {narrow(right), m.y}, {m.x, narrow(bottom)}};
    return PlgBlt(to, points, from, m.srcX, m.srcY, m.width, m.height, nullptr, 0, 0);
}

// A box of one colour, kTouch, drawn with a pen and brush of it.
void DrawBox(HDC dc, int left, int top, int right, int bottom) {
    const LOGBRUSH b{BS_SOLID, kTouch, 0};
    HGDIOBJ brush = SelectObject(dc, CreateBrushIndirect(&b));
    HGDIOBJ pen = SelectObject(dc, CreatePen(PS_SOLID, 0, kTouch));
    Rectangle(dc, left, top, right, bottom);
    DeleteObject(SelectObject(dc, brush));
    DeleteObject(SelectObject(dc, pen));
}

class RasterLimitsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { layer::testing::TrackChanges(GetParam()); }
    void TearDown() override { layer::testing::TrackChanges(true); }
};

// Each move is done twice, the second time as a repeat the tracking may skip,
// with the destination read in between; then the source is drawn into, which
// does a copy deferred by the target's list before the source changes.
TEST_P(RasterLimitsTest, CopiesWriteOnlyInsideBothBitmaps) {
    ShownWindow window{"Raster limits", kWidth, kHeight};
    ASSERT_TRUE(window.dc);
    Canvas ground(kWidth, kHeight, kGround);
    for (const Call call : {Call::BitBlt, Call::PlgBlt}) {
        for (const Into into : {Into::OtherBitmap, Into::SameBitmap, Into::Window}) {
            for (const Move& m : kMoves) {
                const std::string what = std::string(call == Call::BitBlt ? "BitBlt " : "PlgBlt ") +
                                         (into == Into::OtherBitmap ? "into a bitmap: "
                                          : into == Into::SameBitmap ? "within a bitmap: "
                                                                     : "onto the window: ") +
                                         m.name;
                SCOPED_TRACE(what);
                Canvas from(kWidth, kHeight), to(kWidth, kHeight, kGround), read(kWidth, kHeight);
                FillPattern(from.View());
                HDC target = to.dc;
                layer::PixelView targetView = to.View();
                if (into == Into::SameBitmap) {
                    target = from.dc;
                    targetView = from.View();
                } else if (into == Into::Window) {
                    target = window.dc;
                    targetView = layer::testing::Screen();
                    ASSERT_TRUE(BitBlt(window.dc, 0, 0, kWidth, kHeight, ground.dc, 0, 0, SRCCOPY));
                    ASSERT_EQ(PixelsOf(targetView), PixelsOf(ground.View()));
                }
                const std::vector<std::uint32_t> source = PixelsOf(from.View());
                const std::vector<std::uint32_t> before = PixelsOf(targetView);
                bool accepted = false;
                EXPECT_EQ(Do(call, target, from.dc, m, accepted), accepted);
                const std::vector<std::uint32_t> want = accepted ? Expected(before, source, m) : before;
                if (into != Into::SameBitmap) {
                    BitBlt(read.dc, 0, 0, kWidth, kHeight, target, 0, 0, SRCCOPY);
                    Do(call, target, from.dc, m, accepted);
                    DrawBox(from.dc, 0, 0, kWidth, kHeight);
                }
                const std::vector<std::uint32_t> got = PixelsOf(targetView);
                ASSERT_EQ(got.size(), want.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(got[i], want[i]) << "at " << i % kWidth << "," << i / kWidth;
                }
            }
        }
    }
}

// Boxes are clipped in the same way, into a bitmap and onto the window, drawn
// twice so that the second is a repeated fill.
TEST_P(RasterLimitsTest, BoxesWriteOnlyInsideTheTarget) {
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"all of int", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"swapped, all of int", INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {"from INT_MIN to inside", INT_MIN, INT_MIN, 5, 7},
        {"from inside to INT_MAX", 35, 25, INT_MAX, INT_MAX},
        {"at INT_MAX", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
        {"at INT_MIN", INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
    };
    ShownWindow window{"Raster limits", kWidth, kHeight};
    ASSERT_TRUE(window.dc);
    Canvas ground(kWidth, kHeight, kGround);
    for (const bool onWindow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(onWindow ? "onto the window: " : "into a bitmap: ") + c.name);
            Canvas to(kWidth, kHeight, kGround);
            HDC target = onWindow ? window.dc : to.dc;
            const layer::PixelView view = onWindow ? layer::testing::Screen() : to.View();
            if (onWindow) {
                ASSERT_TRUE(BitBlt(window.dc, 0, 0, kWidth, kHeight, ground.dc, 0, 0, SRCCOPY));
            }
            DrawBox(target, c.left, c.top, c.right, c.bottom);
            DrawBox(target, c.left, c.top, c.right, c.bottom);
            const std::int64_t left = std::min(c.left, c.right), right = std::max(c.left, c.right);
            const std::int64_t top = std::min(c.top, c.bottom), bottom = std::max(c.top, c.bottom);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = x >= left && x < right && y >= top && y < bottom;
                    ASSERT_EQ(view.Row(y)[x], inside ? kTouchRgb : kGround) << "at " << x << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracking, RasterLimitsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
