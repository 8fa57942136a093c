// The deferred drawing lists: which repeated frames it skips, and that
// every frame, done at once, deferred or skipped, leaves the pixels the change
// tracking off leaves. A frame ends where its pixels are copied out.
#include "canvas.h"
#include "deferred.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using kestravon_test::Canvas;

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr std::uint32_t kGround = 0x00FF00;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

HFONT MakeFont(int height) {
    return CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, kFace);
}

// What a frame draws with: a target, a picture to copy from, a one-pixel picture
// (the pictures missing) and two fonts.
struct Scene {
    Canvas target{kWidth, kHeight, kGround};
    Canvas picture{kWidth, kHeight};
    Canvas dot{1, 1, 0x123456};
    Canvas out{kWidth, kHeight};
    HFONT small = MakeFont(16);
    HFONT large = MakeFont(24);

    Scene() {
        const layer::PixelView v = picture.View();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) v.Row(y)[x] = static_cast<std::uint32_t>(x * 6 << 16 | y * 8 << 8 | 0x40);
    }
    ~Scene() {
        SelectObject(target.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(small);
        DeleteObject(large);
    }

    void Box(int left, int top, int right, int bottom, COLORREF pen, COLORREF brush, bool hollow = false) {
        const LOGBRUSH b{static_cast<UINT>(hollow ? BS_NULL : BS_SOLID), brush, 0};
        SelectObject(target.dc, CreatePen(PS_SOLID, 0, pen));
        SelectObject(target.dc, CreateBrushIndirect(&b));
        Rectangle(target.dc, left, top, right, bottom);
        DeleteObject(SelectObject(target.dc, GetStockObject(WHITE_PEN)));
        DeleteObject(SelectObject(target.dc, GetStockObject(WHITE_BRUSH)));
    }
    void Text(int x, int y, const char* text, COLORREF colour, HFONT font, int mode = TRANSPARENT) {
        SetBkMode(target.dc, mode);
        SetTextColor(target.dc, colour);
        SelectObject(target.dc, font);
        TextOutA(target.dc, x, y, text, static_cast<int>(std::strlen(text)));
    }
    void Picture() { BitBlt(target.dc, 0, 0, kWidth, kHeight, picture.dc, 0, 0, SRCCOPY); }

    // Whether the frame drawn since the last copy out was only counted: it
    // repeats the last one to its end.
    bool Skipped() const {
        const layer::deferred::List& f = layer::FindListed(target.bitmap)->list;
        return f.mode == layer::deferred::List::Mode::Matching && f.matched > 0 && f.matched == f.calls.size();
    }
    // Copies the target out, which ends its frame, and returns what it showed.
    std::vector<std::uint32_t> CopyOut() {
        BitBlt(out.dc, 0, 0, kWidth, kHeight, target.dc, 0, 0, SRCCOPY);
        const layer::PixelView v = out.View();
        return {v.pixels, v.pixels + kWidth * kHeight};
    }
};

using Frame = std::function<void(Scene&, int frame)>;

// Draws frames 0 to count - 1 with the tracking on or off; returns what each
// frame showed and whether each was skipped.
struct Run {
    std::vector<std::vector<std::uint32_t>> shown;
    std::vector<bool> skipped;
};

Run Draw(const Frame& frame, int count, bool tracking) {
    layer::testing::TrackChanges(tracking);
    Run run;
    {
        Scene scene;
        for (int i = 0; i < count; ++i) {
            frame(scene, i);
            run.skipped.push_back(scene.Skipped());
            run.shown.push_back(scene.CopyOut());
        }
    }
    layer::testing::TrackChanges(true);
    return run;
}

void ExpectSameAsWithoutTracking(const Frame& frame, int count, const std::vector<bool>& skipped) {
    const Run off = Draw(frame, count, false);
    const Run on = Draw(frame, count, true);
    for (int i = 0; i < count; ++i) EXPECT_EQ(on.shown[i], off.shown[i]) << "frame " << i;
    EXPECT_EQ(on.skipped, skipped);
}

// A frame repeated as it is may be skipped only when every call that blends or
// leaves pixels of its area as they were lies inside what earlier opaque calls
// of the frame covered.
TEST(Journal, ARepeatedFrameIsSkippedOnlyWhenDoingItAgainWouldChangeNothing) {
    struct Case {
        const char* name;
        Frame frame;
        bool skipped;
    };
    const Case cases[] = {
        {"a box, then a text inside it",
         [](Scene& s, int) {
             s.Box(5, 5, 30, 25, kRed, kBlue);
             s.Text(10, 8, "M", kWhite, s.small);
         },
         true},
        {"a box alone", [](Scene& s, int) { s.Box(5, 5, 30, 25, kRed, kBlue); }, true},
        {"a text alone, which blends onto itself", [](Scene& s, int) { s.Text(10, 8, "M", kWhite, s.small); },
         false},
        {"a text partly outside the box under it",
         [](Scene& s, int) {
             s.Box(5, 5, 14, 25, kRed, kBlue);
             s.Text(10, 8, "M", kWhite, s.small);
         },
         false},
        {"a text, then a box over it",
         [](Scene& s, int) {
             s.Text(10, 8, "M", kWhite, s.small);
             s.Box(5, 5, 30, 25, kRed, kBlue);
         },
         false},
        {"the picture over everything, then a text",
         [](Scene& s, int) {
             s.Picture();
             s.Text(10, 8, "M", kWhite, s.small);
         },
         true},
        {"a picture of one pixel, then a text",
         [](Scene& s, int) {
             BitBlt(s.target.dc, 0, 0, kWidth, kHeight, s.dot.dc, 0, 0, SRCCOPY);
             s.Text(10, 8, "M", kWhite, s.small);
         },
         false},
        {"two boxes side by side, then a text across both",
         [](Scene& s, int) {
             s.Box(0, 0, 15, 30, kRed, kBlue);
             s.Box(15, 0, 40, 30, kBlue, kRed);
             s.Text(8, 8, "MM", kWhite, s.small);
         },
         true},
        {"a hollow box alone", [](Scene& s, int) { s.Box(5, 5, 30, 25, kRed, kBlue, true); }, false},
        {"a box, then a hollow box inside it",
         [](Scene& s, int) {
             s.Box(5, 5, 30, 25, kRed, kBlue);
             s.Box(8, 8, 20, 20, kBlue, kRed, true);
         },
         true},
        {"a text in OPAQUE mode alone", [](Scene& s, int) { s.Text(10, 8, "M", kRed, s.small, OPAQUE); }, true},
        {"a box, then a turned copy onto it",
         [](Scene& s, int) {
             s.Box(0, 0, 40, 30, kRed, kBlue);
             const POINT turned[3] = {{20, 0}, {40, 15}, {5, 15}};
             PlgBlt(s.target.dc, turned, s.picture.dc, 0, 0, 20, 20, nullptr, 0, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsWithoutTracking(c.frame, 4, {false, c.skipped, c.skipped, c.skipped});
    }
}

// Frames 0 and 1 are one frame, frames 2 and 3 another that differs from it in
// one thing only: the first of each is done, the second skipped.
TEST(Journal, AFrameThatDiffersInAnythingItDependsOnIsDone) {
    struct Look {
        COLORREF pen = kRed;
        COLORREF brush = kBlue;
        COLORREF colour = kWhite;
        bool large = false;
        int mode = TRANSPARENT;
        const char* text = "M";
        int x = 10;
    };
    struct Case {
        const char* name;
        std::function<void(Look&)> change;
    };
    const Case cases[] = {
        {"the text colour", [](Look& l) { l.colour = kRed; }},
        {"the font", [](Look& l) { l.large = true; }},
        {"the background mode", [](Look& l) { l.mode = OPAQUE; }},
        {"the text's bytes", [](Look& l) { l.text = "W"; }},
        {"the text's position", [](Look& l) { l.x = 12; }},
        {"the pen", [](Look& l) { l.pen = kWhite; }},
        {"the brush", [](Look& l) { l.brush = kRed; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static const Case* current;
        current = &c;
        ExpectSameAsWithoutTracking(
            [](Scene& s, int frame) {
                Look look;
                if (frame >= 2) current->change(look);
                s.Picture();
                s.Box(5, 5, 30, 25, look.pen, look.brush);
                s.Text(look.x, 8, look.text, look.colour, look.large ? s.large : s.small, look.mode);
            },
            4, {false, true, false, true});
    }
}

// The picture a frame copies from is drawn into between frames, or while a
// frame's copy from it waits to be done.
TEST(Journal, ACopyShowsThePictureAsItWasWhenCopied) {
    struct Case {
        const char* name;
        Frame frame;
        std::vector<bool> skipped;
    };
    const auto mark = [](Scene& s) {
        const LOGBRUSH b{BS_SOLID, kRed, 0};
        HBRUSH brush = CreateBrushIndirect(&b);
        HGDIOBJ previous = SelectObject(s.picture.dc, brush);
        Rectangle(s.picture.dc, 2, 2, 12, 12);
        DeleteObject(SelectObject(s.picture.dc, previous));
    };
    const Case cases[] = {
        {"between frames",
         [&](Scene& s, int frame) {
             if (frame == 2) mark(s);
             s.Picture();
             s.Text(10, 8, "M", kWhite, s.small);
         },
         {false, true, false, true}},
        {"after the copy, before the frame ends",
         [&](Scene& s, int frame) {
             s.Picture();
             if (frame == 2) mark(s);
             s.Text(10, 8, "M", kWhite, s.small);
         },
         {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsWithoutTracking(c.frame, 4, c.skipped);
    }
}

// Frame 2 copies from a picture as frames 0 and 1 did, then deletes it.
TEST(Journal, APictureDeletedWhileACopyFromItWaitsIsCopiedFirst) {
    ExpectSameAsWithoutTracking(
        [](Scene& s, int frame) {
            static std::unique_ptr<Canvas> picture;
            if (frame == 0) picture = std::make_unique<Canvas>(kWidth, kHeight, 0x336699);
            BitBlt(s.target.dc, 0, 0, kWidth, kHeight, picture->dc, 0, 0, SRCCOPY);
            if (frame == 2) picture.reset();
            s.Text(10, 8, "M", kWhite, s.small);
        },
        3, {false, true, false});
}

}  // namespace
