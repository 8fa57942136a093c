// The rotated blit's geometry: the three points it hands to PlgBlt, and AngleTo.
#include "app/main_window.h"
#include "canvas.h"
#include "gfx/rotated_blit.h"
#include "headless.h"
#include "layer_hooks.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>

static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
static std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }

namespace {

using kestravon_test::Canvas;
using Points = std::array<POINT, 3>;

// A back buffer for the blit to draw into, in place of the program's own.
class BlitRotatedTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_backDc;
        g_backDc = back_.dc;
    }
    void TearDown() override {
        g_backDc = saved_;
        layer::testing::RecordPlgBltPoints(false);
    }

    Canvas back_{kScreenWidth, kScreenHeight};
    Canvas picture_{kScreenWidth, kScreenHeight};

private:
    HDC saved_ = nullptr;
};

TEST_F(BlitRotatedTest, HandsPlgBltTheTurnedCorners) {
    struct Case {
        const char* name;
        int x, y, width, height, angle;
        Points want;
    };
    const Case cases[] = {
        {"icon at 0", 10, 280, 40, 40, 0, {{{10, 280}, {50, 280}, {10, 320}}}},
        {"icon at 90, a hair past a quarter turn", 10, 280, 40, 40, 90, {{{50, 280}, {49, 320}, {10, 279}}}},
        {"icon at 180", 10, 280, 40, 40, 180, {{{49, 320}, {9, 319}, {50, 280}}}},
        {"background at 0", 0, 0, kScreenWidth, kScreenHeight, 0, {{{0, 0}, {1035, 0}, {0, 615}}}},
        {"background at 90, truncated toward zero", 0, 0, kScreenWidth, kScreenHeight, 90,
         {{{827, -208}, {822, 826}, {212, -211}}}},
        {"no width", 10, 280, 0, 40, 0, {{{10, 280}, {10, 280}, {10, 319}}}},
        {"no width and no height", 10, 280, 0, 0, 0, {{{10, 280}, {10, 280}, {10, 280}}}},
    };
    for (const Case& c : cases) {
        layer::testing::RecordPlgBltPoints();
        BlitRotated(picture_.dc, nullptr, c.x, c.y, c.width, c.height, 0, 0, c.angle);
        const auto& calls = layer::testing::PlgBltPoints();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0], c.want) << c.name;
    }
}

TEST_F(BlitRotatedTest, BackgroundAtZeroIsAOneToOneCopy) {
    const layer::PixelView from = picture_.View();
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) from.Row(y)[x] = static_cast<std::uint32_t>(y * 4096 + x);

    EXPECT_TRUE(BlitRotated(picture_.dc, nullptr, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0));
    const layer::PixelView to = back_.View();
    for (int y = 0; y < to.height; ++y)
        for (int x = 0; x < to.width; ++x) ASSERT_EQ(to.Row(y)[x], from.Row(y)[x]) << x << "," << y;
}

TEST(AngleToTest, DirectionFromTheReferencePoint) {
    using std::numbers::pi;
    EXPECT_DOUBLE_EQ(AngleTo(10, 280, 30, 300), -3 * pi / 4);
    EXPECT_DOUBLE_EQ(AngleTo(50, 280, 30, 300), -pi / 4);
    EXPECT_DOUBLE_EQ(AngleTo(10, 320, 30, 300), 3 * pi / 4);
    EXPECT_DOUBLE_EQ(AngleTo(10, 300, 30, 300), pi) << "straight left is +pi, not -pi";
}

TEST(AngleToTest, PointsOneAboveTheOtherTakeOneForTheXDifference) {
    EXPECT_DOUBLE_EQ(AngleTo(10, 280, 10, 300), std::atan(-20.0));
    EXPECT_NEAR(AngleTo(10, 280, 10, 300), -1.5208, 1e-4) << "not -pi/2";
    EXPECT_DOUBLE_EQ(AngleTo(10, 320, 10, 300), std::atan(20.0));
    EXPECT_EQ(AngleTo(10, 300, 10, 300), 0.0) << "equal points";
}

TEST(AngleToTest, DegreesTurnByTheGamesOwnFactor) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kDegToRad), 0x3F91EB851EB851ECu);
}

}  // namespace
