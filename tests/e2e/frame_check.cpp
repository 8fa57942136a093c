// Checks a screenshot of the game's window (binary PPM) for what its screens must show.
//
//   frame_check [-q] [-t N] CHECK
//
//   title STEP SHOT                 a title frame with STEP code letters entered (0 to 6)
//   end TITLE_SHOT SHOT             the end screen, with the margins of the last title frame
//   enlarged SHOT                   a window larger than the back buffer: the class background beyond it
//   pictures BACKGROUND TRI SHOT    a title frame showing these pictures (PPM conversions of the
//                                   game's background.bmp and tri.bmp) where nothing covers them
//   scaled K REFERENCE SHOT         the reference frame enlarged K times: over what both show, every
//                                   K x K block of the shot one colour, the reference's pixel there
//   find K REFERENCE SHOT           where the reference frame enlarged K times lies in a shot of a
//                                   whole screen: prints the left and top of the first place that
//                                   shows a grid of its pixels, or fails
//
// Prints each failed fact with where it failed, and exits 1 when one failed, 2
// when a file cannot be read. With -q it prints nothing. With -t N a colour
// matches when each channel is within N of it, for displays with fewer than 8
// bits a channel and screenshots that round 10-bit channels down.
#include "bar_widths.h"
#include "ppm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ppm::Image;
using ppm::ReadPpm;
using ppm::Rgb;

constexpr int kBufferWidth = 1035;
constexpr int kBufferHeight = 615;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kOrange{255, 127, 39};

// Half-open: [left, right) x [top, bottom).
struct Area {
    int left, top, right, bottom;
};

bool quiet = false;
int tolerance = 0;
int failures = 0;

bool Near(Rgb c, Rgb want) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

std::string Describe(Rgb c) {
    std::ostringstream out;
    out << "(" << c.r << "," << c.g << "," << c.b << ")";
    return out.str();
}

void Fail(const std::string& fact, const std::string& detail) {
    ++failures;
    if (!quiet) std::cout << "FAIL " << fact << ": " << detail << "\n";
}

// Every pixel of the area satisfies the predicate; reports the first that does not.
void Every(const Image& image, const std::string& fact, Area area,
           const std::function<bool(Rgb)>& ok) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Rgb c = image.At(x, y);
            if (!ok(c)) {
                Fail(fact, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Describe(c));
                return;
            }
        }
    }
}

// Some pixel of the area satisfies the predicate.
void Some(const Image& image, const std::string& fact, Area area, const std::function<bool(Rgb)>& ok) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (ok(image.At(x, y))) return;
        }
    }
    Fail(fact, "no such pixel in x " + std::to_string(area.left) + ".." + std::to_string(area.right - 1) +
                   ", y " + std::to_string(area.top) + ".." + std::to_string(area.bottom - 1));
}

void Frame(const Image& image, const std::string& fact, Area outer, Area inner) {
    auto black = [](Rgb c) { return Near(c, kBlack); };
    Every(image, fact + ", top", {outer.left, outer.top, outer.right, inner.top}, black);
    Every(image, fact + ", bottom", {outer.left, inner.bottom, outer.right, outer.bottom}, black);
    Every(image, fact + ", left", {outer.left, outer.top, inner.left, outer.bottom}, black);
    Every(image, fact + ", right", {inner.right, outer.top, outer.right, outer.bottom}, black);
}

bool Neutral(Rgb c) { return std::abs(c.r - c.g) <= tolerance && std::abs(c.g - c.b) <= tolerance; }
bool Dark(Rgb c) { return c.r < 128 && c.g < 128 && c.b < 128; }

// Orange darkened towards black, as black text blends into it.
bool OrangeShade(Rgb c) {
    const double k = c.r / 255.0;
    return std::abs(c.g - kOrange.g * k) <= 2 && std::abs(c.b - kOrange.b * k) <= 2;
}

void CheckTitle(const Image& image, int step) {
    if (image.width < 545 || image.height < 400) {
        Fail("window size", std::to_string(image.width) + "x" + std::to_string(image.height));
        return;
    }
    // Input box: 185 x 40 at (60, 280) with a two-pixel black frame, white
    // inside but for the black marks, one every 30 pixels from x 65.
    Frame(image, "input box frame", {60, 280, 245, 320}, {62, 282, 243, 318});
    const Area inside{62, 282, 243, 318};
    Every(image, "input box holds only white and the marks' greys", inside, Neutral);
    const int marksEnd = 65 + 30 * step;
    Every(image, "input box white left of the marks", {62, 282, 64, 318}, [](Rgb c) { return Near(c, kWhite); });
    if (marksEnd < inside.right) {
        Every(image, "input box white beyond mark " + std::to_string(step), {marksEnd, 282, 243, 318},
              [](Rgb c) { return Near(c, kWhite); });
    }
    for (int p = 1; p <= step; ++p) {
        const int left = 65 + 30 * (p - 1);
        Some(image, "mark " + std::to_string(p) + " drawn", {left, 282, std::min(left + 30, 243), 318}, Dark);
    }

    // Prompt or progress text in white under the box.
    Some(image, "white text under the box", {60, 322, 420, 358}, [](Rgb c) { return Near(c, kWhite); });

    // Bar: 480 x 40 at (60, 360), two-pixel black frame, filled from its left
    // edge in orange. At step 6 the black completion line lies on the fill.
    Frame(image, "bar frame", {60, 360, 540, 400}, {62, 362, 538, 398});
    const int fillEnd = std::min(60 + kestravon_test::kBarWidths[step], 538);
    const Area fill{62, 362, fillEnd, 398};
    if (step < 6) {
        Every(image, "bar fill orange to x " + std::to_string(fillEnd - 1), fill, [](Rgb c) { return Near(c, kOrange); });
        Every(image, "bar not orange from x " + std::to_string(fillEnd), {fillEnd, 362, 538, 398},
              [](Rgb c) { return !Near(c, kOrange); });
    } else {
        Every(image, "bar fill orange or the completion line's shades of it", fill, OrangeShade);
        Some(image, "completion line on the bar", {65, 362, 538, 398}, Dark);
        Every(image, "bar fill orange above the completion line", {62, 362, 538, 366},
              [](Rgb c) { return Near(c, kOrange); });
    }
}

// Under Windows the client area is the window less its frame and caption
// (1027 x 588 under Wine), so the checks reach as far as the shot does.
void CheckEnd(const Image& end, const Image& title) {
    if (end.width < 545 || end.height < 400 || title.width != end.width || title.height != end.height) {
        Fail("window size", std::to_string(end.width) + "x" + std::to_string(end.height) + " and " +
                                std::to_string(title.width) + "x" + std::to_string(title.height));
        return;
    }
    auto shown = [&](Area area) {
        return Area{area.left, area.top, std::min(area.right, end.width), std::min(area.bottom, end.height)};
    };
    // 1024 x 600 of black with the red line at the top-left corner: text
    // shades are pure red, and nothing lies beyond the line's cell.
    Every(end, "end field black or red", shown({0, 0, 1024, 600}), [](Rgb c) { return c.g == 0 && c.b == 0; });
    Some(end, "red line drawn", {0, 0, 240, 26}, [](Rgb c) { return c.r > 200; });
    Every(end, "end field black right of the line", shown({240, 0, 1024, 600}), [](Rgb c) { return Near(c, kBlack); });
    Every(end, "end field black under the line", shown({0, 26, 240, 600}), [](Rgb c) { return Near(c, kBlack); });
    // The margins keep the last title frame.
    auto same = [&](Area area, const std::string& fact) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (!(end.At(x, y) == title.At(x, y))) {
                    Fail(fact, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                   Describe(end.At(x, y)) + ", the title frame's " + Describe(title.At(x, y)));
                    return;
                }
            }
        }
    };
    same(shown({1024, 0, kBufferWidth, kBufferHeight}), "right 11 columns are the last title frame's");
    same(shown({0, 600, kBufferWidth, kBufferHeight}), "bottom 15 rows are the last title frame's");
}

void CheckEnlarged(const Image& image) {
    if (image.width <= kBufferWidth || image.height <= kBufferHeight) {
        Fail("window larger than the back buffer", std::to_string(image.width) + "x" + std::to_string(image.height));
        return;
    }
    auto white = [](Rgb c) { return Near(c, kWhite); };
    Every(image, "class background right of the buffer", {kBufferWidth, 0, image.width, image.height}, white);
    Every(image, "class background under the buffer", {0, kBufferHeight, kBufferWidth, image.height}, white);
    Some(image, "buffer's bottom-right corner presented", {kBufferWidth - 40, kBufferHeight - 40, kBufferWidth, kBufferHeight},
         [&](Rgb c) { return !Near(c, kWhite); });
    CheckTitle(image, 0);
}

// The picture's pixels from (fromX, fromY) appear unchanged in the shot's area,
// clipped to the shot, as an unmasked blit leaves them.
void Shows(const Image& shot, const Image& picture, const std::string& fact, Area area, int fromX, int fromY) {
    for (int y = area.top; y < std::min(area.bottom, shot.height); ++y) {
        for (int x = area.left; x < std::min(area.right, shot.width); ++x) {
            const Rgb want = picture.At(x - area.left + fromX, y - area.top + fromY);
            if (!(shot.At(x, y) == want)) {
                Fail(fact, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                               Describe(shot.At(x, y)) + ", the picture's " + Describe(want));
                return;
            }
        }
    }
}

// The background fills the buffer from its top-left corner; the texts, the box
// and the bar leave its band under the headings and its right part uncovered.
// The pointer is the whole of tri.bmp at (10, 280).
void CheckPictures(const Image& shot, const Image& background, const Image& tri) {
    if (background.width != kBufferWidth || background.height != kBufferHeight || tri.width != 40 ||
        tri.height != 40) {
        Fail("picture sizes", "background " + std::to_string(background.width) + "x" +
                                  std::to_string(background.height) + ", tri " + std::to_string(tri.width) +
                                  "x" + std::to_string(tri.height));
        return;
    }
    Shows(shot, background, "background under the headings", {0, 145, kBufferWidth, 275}, 0, 145);
    Shows(shot, background, "background right of the texts", {730, 0, kBufferWidth, kBufferHeight}, 730, 0);
    Shows(shot, tri, "pointer left of the input box", {10, 280, 50, 320}, 0, 0);
}

// The shot is the reference with each pixel a k x k block, nearest, as far as
// the shot holds whole blocks and the reference has pixels for them.
void CheckScaled(const Image& shot, const Image& reference, int k) {
    const int width = std::min(reference.width, shot.width / k);
    const int height = std::min(reference.height, shot.height / k);
    if (width <= 0 || height <= 0) {
        Fail("blocks of " + std::to_string(k), "the shot is " + std::to_string(shot.width) + "x" +
                                                    std::to_string(shot.height));
        return;
    }
    for (int y = 0; y < height * k; ++y) {
        for (int x = 0; x < width * k; ++x) {
            const Rgb want = reference.At(x / k, y / k);
            if (!(shot.At(x, y) == want)) {
                Fail("the reference's pixel (" + std::to_string(x / k) + ", " + std::to_string(y / k) +
                         ") as a block of " + std::to_string(k),
                     "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Describe(shot.At(x, y)) +
                         ", the reference's " + Describe(want));
                return;
            }
        }
    }
}

// A window somewhere on a screen: every 7th pixel of every 5th row of the
// reference is enough to tell its place, which scaled then checks in full.
void Find(const Image& shot, const Image& reference, int k) {
    for (int top = 0; top + reference.height * k <= shot.height; ++top) {
        for (int left = 0; left + reference.width * k <= shot.width; ++left) {
            bool shows = true;
            for (int y = 0; y < reference.height && shows; y += 5) {
                for (int x = 0; x < reference.width && shows; x += 7) {
                    shows = shot.At(left + x * k, top + y * k) == reference.At(x, y);
                }
            }
            if (shows) {
                std::cout << left << " " << top << "\n";
                return;
            }
        }
    }
    Fail("the reference in blocks of " + std::to_string(k), "nowhere in the shot");
}

int Usage() {
    std::cerr << "usage: frame_check [-q] [-t N] title STEP SHOT | end TITLE_SHOT SHOT | enlarged SHOT"
                 " | pictures BACKGROUND TRI SHOT | scaled K REFERENCE SHOT | find K REFERENCE SHOT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "-q") {
        quiet = true;
        args.erase(args.begin());
    }
    if (args.size() > 1 && args[0] == "-t") {
        tolerance = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return Usage();
    Image shot, title;
    if (args[0] == "title" && args.size() == 3) {
        const int step = std::atoi(args[1].c_str());
        if (step < 0 || step > 6) return Usage();
        if (!ReadPpm(args[2].c_str(), shot)) return 2;
        CheckTitle(shot, step);
    } else if (args[0] == "end" && args.size() == 3) {
        if (!ReadPpm(args[1].c_str(), title) || !ReadPpm(args[2].c_str(), shot)) return 2;
        CheckEnd(shot, title);
    } else if (args[0] == "pictures" && args.size() == 4) {
        Image background, tri;
        if (!ReadPpm(args[1].c_str(), background) || !ReadPpm(args[2].c_str(), tri) ||
            !ReadPpm(args[3].c_str(), shot)) {
            return 2;
        }
        CheckPictures(shot, background, tri);
    } else if (args[0] == "scaled" && args.size() == 4) {
        const int k = std::atoi(args[1].c_str());
        if (k < 1) return Usage();
        if (!ReadPpm(args[2].c_str(), title) || !ReadPpm(args[3].c_str(), shot)) return 2;
        CheckScaled(shot, title, k);
    } else if (args[0] == "find" && args.size() == 4) {
        const int k = std::atoi(args[1].c_str());
        if (k < 1) return Usage();
        if (!ReadPpm(args[2].c_str(), title) || !ReadPpm(args[3].c_str(), shot)) return 2;
        Find(shot, title, k);
    } else if (args[0] == "enlarged" && args.size() == 2) {
        if (!ReadPpm(args[1].c_str(), shot)) return 2;
        CheckEnlarged(shot);
    } else {
        return Usage();
    }
    return failures ? 1 : 0;
}
