// Device contexts and objects: handles are checked, stock objects survive, and
// nothing that is still selected can be deleted.
#include "canvas.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"

#include <gtest/gtest.h>

namespace {

using kestravon_test::Canvas;

TEST(Objects, NullStaleAndForeignHandlesFailWithoutEffect) {
    const int before = layer::testing::LiveObjects();
    HPEN pen = CreatePen(PS_SOLID, 0, 0x123456);
    ASSERT_TRUE(pen);
    ASSERT_TRUE(DeleteObject(pen));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ foreign = reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x1234});

    EXPECT_FALSE(DeleteObject(pen)) << "stale handle";
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteObject(foreign));
    EXPECT_FALSE(SelectObject(dc, pen));
    EXPECT_FALSE(SelectObject(nullptr, GetStockObject(WHITE_PEN)));
    EXPECT_FALSE(SelectObject(dc, foreign));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_FALSE(DeleteObject(dc)) << "a device context is not an object";
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 2, 2));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(CreateCompatibleBitmap(nullptr, 4, 4));
    EXPECT_FALSE(CreateCompatibleDC(reinterpret_cast<HDC>(foreign)));

    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc)) << "stale device context";
    EXPECT_EQ(layer::testing::LiveObjects(), before);
}

TEST(Objects, StockObjectsSurviveDeleteObject) {
    for (int index : {WHITE_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, SYSTEM_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_TRUE(stock) << index;
        DeleteObject(stock);
        EXPECT_EQ(GetStockObject(index), stock) << index;
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_TRUE(SelectObject(dc, stock)) << "still usable: " << index;
        DeleteDC(dc);
    }
    EXPECT_FALSE(GetStockObject(99));
}

TEST(Objects, NewMemoryDcHoldsMonochromeBitmapBlackPenWhiteBrush) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(dc, 3, 2);
    ASSERT_TRUE(colour);
    EXPECT_EQ(layer::FindBitmap(colour)->bitsPerPixel, 1) << "compatible with the 1 by 1 monochrome bitmap";

    const HGDIOBJ initial = SelectObject(dc, colour);
    const layer::BitmapData* mono = layer::FindBitmap(initial);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->width, 1);
    EXPECT_EQ(mono->height, 1);
    EXPECT_EQ(mono->bitsPerPixel, 1);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    SelectObject(dc, initial);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(colour));
}

TEST(Objects, SelectedObjectsCannotBeDeletedUntilReleased) {
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 0, 0);
    const LOGBRUSH solid{BS_SOLID, 0, 0};
    HBRUSH brush = CreateBrushIndirect(&solid);
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(canvas.bitmap));
    EXPECT_EQ(DeleteObject(SelectObject(canvas.dc, GetStockObject(WHITE_PEN))), TRUE);
    EXPECT_EQ(DeleteObject(SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH))), TRUE);
}

TEST(Objects, BitmapGoesIntoOneDeviceContextAtATime) {
    Canvas canvas(2, 2);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(SelectObject(other, canvas.bitmap));
    EXPECT_EQ(SelectObject(canvas.dc, canvas.bitmap), canvas.bitmap) << "reselecting is fine";
    DeleteDC(other);
}

TEST(Objects, UnsupportedPensAndBrushesAreRefused) {
    const LOGBRUSH hatched{2, 0, 0};
    EXPECT_FALSE(CreateBrushIndirect(&hatched));
    EXPECT_FALSE(CreateBrushIndirect(nullptr));
    EXPECT_FALSE(CreatePen(1, 0, 0));
    EXPECT_FALSE(CreatePen(PS_SOLID, 3, 0));
}

TEST(Objects, InjectedFaultsMakeCreationFail) {
    struct Case {
        layer::Fault fault;
        bool (*make)();
    };
    const Case cases[] = {
        {layer::Fault::CreateCompatibleDC, [] { HDC dc = CreateCompatibleDC(nullptr); DeleteDC(dc); return dc != nullptr; }},
        {layer::Fault::CreatePen, [] { HPEN p = CreatePen(PS_SOLID, 0, 0); DeleteObject(p); return p != nullptr; }},
        {layer::Fault::CreateBrushIndirect, [] { LOGBRUSH b{BS_SOLID, 0, 0}; HBRUSH h = CreateBrushIndirect(&b); DeleteObject(h); return h != nullptr; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.make());
        layer::testing::FailCall(c.fault);
        EXPECT_FALSE(c.make());
        layer::testing::FailCall(c.fault, false);
    }
}

}  // namespace
