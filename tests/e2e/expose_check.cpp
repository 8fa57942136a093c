// Uncovers parts of a window again and again and checks what it shows and draws meanwhile.
//
//   expose_check [--blocks K] WINDOW_ID TIMES PATCH...   (WINDOW_ID decimal, as xdotool
//                                                        prints it; each PATCH
//                                                        WIDTHxHEIGHT+X+Y on the screen)
//
// For each patch in turn, TIMES times: maps an override-redirect cover of a
// colour of its own over the patch, then unmaps it. The window must draw
// nothing outside the patch (as the DAMAGE extension reports its drawing), the
// patch must show only the cover or the pixels of a screenshot taken at the
// start, and within a second it must show those pixels again. With --blocks K,
// for a window at scale K, the window may draw the whole blocks of K by K
// pixels the patch touches, showing there what it showed before. After the last
// time, the whole window must show that screenshot. The window sits at the
// screen's top left corner and shows a screen that does not change meanwhile,
// such as the title screen before any key.
//
// Prints, per patch, how long the patch took to show the window's pixels again
// after the unmap (median and slowest), and how many pixels and rectangles the
// window drew for each uncover.
// Exits 1 when a check failed, 2 when it cannot run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kCover = 0xFF00FF;  // magenta
constexpr auto kRepairLimit = std::chrono::seconds(1);
// How long after the repair the patch is checked again, for anything drawn late.
constexpr auto kSettle = std::chrono::milliseconds(30);

// Half-open: [left, right) x [top, bottom).
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Contains(const Area& a) const {
        return a.left >= left && a.top >= top && a.right <= right && a.bottom <= bottom;
    }
    bool Has(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

struct Run {
    Display* display = nullptr;
    Window window = 0;
    int width = 0;
    int height = 0;
    int block = 1;  // the window may draw the whole blocks of this size that a patch touches
    int damageEvent = 0;
    Image reference;
    int failures = 0;
};

std::uint32_t PixelAt(const XImage* image, int x, int y) {
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// A screenshot of that part of the window.
Image Grab(const Run& run, const Area& area) {
    return Image(XGetImage(run.display, run.window, area.left, area.top, static_cast<unsigned>(area.right - area.left),
                           static_cast<unsigned>(area.bottom - area.top), AllPlanes, ZPixmap));
}

void Fail(Run& run, const std::string& what) {
    ++run.failures;
    std::printf("FAIL %s\n", what.c_str());
}

// Checks a screenshot of the area; true when the patch in it shows the reference again.
bool CheckShot(Run& run, const XImage* shot, const Area& area, const Area& patch, const std::string& when) {
    bool repaired = true;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t was = PixelAt(run.reference.get(), x, y);
            const std::uint32_t is = PixelAt(shot, x - area.left, y - area.top);
            if (is == was) continue;
            if (patch.Has(x, y) && is == kCover) {
                repaired = false;
                continue;
            }
            char detail[160];
            std::snprintf(detail, sizeof detail, "%s: pixel (%d, %d) is %06X, was %06X%s", when.c_str(), x, y,
                          is, was, patch.Has(x, y) ? "" : ", outside the patch");
            Fail(run, detail);
            return true;
        }
    }
    return repaired;
}

struct Drawn {
    long pixels = 0;
    int rectangles = 0;
};

// Takes the damage reports that have arrived; fails for a rectangle outside
// what the window may draw.
void TakeDamage(Run& run, const Area& allowed, Drawn& drawn, const std::string& when) {
    while (XPending(run.display)) {
        XEvent event;
        XNextEvent(run.display, &event);
        if (event.type != run.damageEvent + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const Area area{damage.area.x, damage.area.y, damage.area.x + damage.area.width,
                        damage.area.y + damage.area.height};
        drawn.pixels += static_cast<long>(damage.area.width) * damage.area.height;
        ++drawn.rectangles;
        if (!allowed.Contains(area)) {
            char detail[160];
            std::snprintf(detail, sizeof detail, "%s: the window drew %dx%d+%d+%d, outside %dx%d+%d+%d",
                          when.c_str(), damage.area.width, damage.area.height, damage.area.x, damage.area.y,
                          allowed.right - allowed.left, allowed.bottom - allowed.top, allowed.left, allowed.top);
            Fail(run, detail);
        }
    }
}

bool ParsePatch(const char* text, XRectangle& patch) {
    unsigned width = 0, height = 0;
    int x = 0, y = 0;
    char end = 0;
    if (std::sscanf(text, "%ux%u+%d+%d%c", &width, &height, &x, &y, &end) != 4 || !width || !height) return false;
    patch = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
             static_cast<unsigned short>(height)};
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Uncovers one patch TIMES times.
void Uncover(Run& run, const XRectangle& screenPatch, int times) {
    const Area patch{std::max(0, int{screenPatch.x}), std::max(0, int{screenPatch.y}),
                     std::min(run.width, screenPatch.x + screenPatch.width),
                     std::min(run.height, screenPatch.y + screenPatch.height)};
    char name[64];
    std::snprintf(name, sizeof name, "%ux%u+%d+%d", screenPatch.width, screenPatch.height, screenPatch.x,
                  screenPatch.y);
    if (patch.right <= patch.left || patch.bottom <= patch.top) {
        Fail(run, std::string(name) + ": the patch misses the window");
        return;
    }
    // The blocks the patch touches: its edges rounded out to whole blocks.
    const int k = run.block;
    const Area allowed{patch.left / k * k, patch.top / k * k, std::min(run.width, (patch.right + k - 1) / k * k),
                       std::min(run.height, (patch.bottom + k - 1) / k * k)};
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kCover;
    const Window cover = XCreateWindow(run.display, DefaultRootWindow(run.display), screenPatch.x, screenPatch.y,
                                       screenPatch.width, screenPatch.height, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    std::vector<double> repairMs;
    Drawn drawn;
    for (int i = 0; i < times && !run.failures; ++i) {
        const std::string when = std::string(name) + ", uncover " + std::to_string(i + 1);
        XMapRaised(run.display, cover);
        XSync(run.display, False);
        TakeDamage(run, allowed, drawn, when + " (covered)");
        XUnmapWindow(run.display, cover);
        XSync(run.display, False);
        const Clock::time_point unmapped = Clock::now();
        bool repaired = false;
        while (!repaired && !run.failures) {
            const Image shot = Grab(run, allowed);
            if (!shot) {
                Fail(run, when + ": no screenshot");
                break;
            }
            repaired = CheckShot(run, shot.get(), allowed, patch, when);
            if (!repaired && Clock::now() - unmapped > kRepairLimit) {
                Fail(run, when + ": the patch still shows the cover a second after the unmap");
            }
        }
        if (!repaired) break;
        repairMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - unmapped).count());
        // Whatever the window draws after the repair has had time to arrive.
        std::this_thread::sleep_for(kSettle);
        const Image shot = Grab(run, allowed);
        TakeDamage(run, allowed, drawn, when);
        if (!shot || !CheckShot(run, shot.get(), allowed, patch, when + ", settled")) {
            Fail(run, when + ": the patch does not show what it showed before");
        }
    }
    // What the damage reports say, in pixels: nothing changed outside the patch.
    const Area all{0, 0, run.width, run.height};
    const Image shot = Grab(run, all);
    if (!run.failures && (!shot || !CheckShot(run, shot.get(), all, patch, std::string(name) + ", at the end"))) {
        Fail(run, std::string(name) + ": the window does not show what it showed before");
    }
    XDestroyWindow(run.display, cover);
    XSync(run.display, False);
    if (repairMs.empty()) return;
    std::printf("%s: %zu uncovers, repaired after %.1f ms (median), %.1f ms (slowest); "
                "drawn per uncover: %ld pixels in %.1f rectangles\n",
                name, repairMs.size(), Median(repairMs), *std::max_element(repairMs.begin(), repairMs.end()),
                drawn.pixels / static_cast<long>(repairMs.size()),
                static_cast<double>(drawn.rectangles) / static_cast<double>(repairMs.size()));
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--blocks") {
        run.block = std::atoi(argv[2]);
        first = 3;
    }
    if (argc < first + 3 || run.block < 1) {
        std::fprintf(stderr, "usage: expose_check [--blocks K] WINDOW_ID TIMES WIDTHxHEIGHT+X+Y...\n");
        return 2;
    }
    run.window = std::strtoul(argv[first], nullptr, 0);
    const int times = std::atoi(argv[first + 1]);
    std::vector<XRectangle> patches;
    for (int i = first + 2; i < argc; ++i) {
        XRectangle patch;
        if (!ParsePatch(argv[i], patch)) {
            std::fprintf(stderr, "expose_check: %s is not WIDTHxHEIGHT+X+Y\n", argv[i]);
            return 2;
        }
        patches.push_back(patch);
    }
    run.display = XOpenDisplay(nullptr);
    if (!run.display) {
        std::fprintf(stderr, "expose_check: cannot open the display\n");
        return 2;
    }
    int damageError = 0;
    XWindowAttributes attributes{};
    if (times <= 0 || !XDamageQueryExtension(run.display, &run.damageEvent, &damageError) ||
        !XGetWindowAttributes(run.display, run.window, &attributes) || attributes.depth != 24) {
        std::fprintf(stderr, "expose_check: needs a 24-bit window, DAMAGE and a positive TIMES\n");
        return 2;
    }
    run.width = attributes.width;
    run.height = attributes.height;
    const Damage damage = XDamageCreate(run.display, run.window, XDamageReportRawRectangles);
    // A new damage object reports the whole window once.
    XSync(run.display, True);
    run.reference = Grab(run, {0, 0, run.width, run.height});
    if (!run.reference || run.reference->bits_per_pixel != 32) {
        std::fprintf(stderr, "expose_check: no 32-bit screenshot of the window\n");
        return 2;
    }
    for (const XRectangle& patch : patches) Uncover(run, patch, times);
    XDamageDestroy(run.display, damage);
    XCloseDisplay(run.display);
    return run.failures ? 1 : 0;
}
