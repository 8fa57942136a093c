// Watches a display for the game's frames, for scripts/measure.sh: sees every
// update that reaches the X server for the window titled KESTRAVON, whatever
// request the game sent it with, as the DAMAGE extension reports it.
//
//   frame_watch LOG [SCALE [WINDOW [LEFT TOP]]]
//
// With WINDOW (an X window id) it watches that window instead, one that shows
// the game's frames with their corner at LEFT, TOP (0, 0 unless given): a
// nested compositor's output.
//
// Appends to LOG:
//   ready                     once it watches, before the game starts
//   title NS                  the first update after which the window shows a title frame
//   end NS                    the first update after which it shows the end screen
//   updates COUNT FIRST LAST  at SIGTERM: the number of updates, the times of the first and last
// Times are CLOCK_REALTIME nanoseconds, comparable with `date +%s%N`. A frame is
// known by pixels that only it has: a title frame by the bar stub's orange and
// the input box's white, the end screen by black at those places and in the
// middle of the picture; in a window at SCALE (1 unless given, whole or
// fractional) those places are SCALE times as far from its corner. Exits 0 at SIGTERM, 2 when it cannot run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace {

constexpr unsigned long kOrange = 0xFF7F27;
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kBlack = 0x000000;

volatile std::sig_atomic_t g_stop = 0;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Windows come and go while the game starts and ends; requests about one that
// has gone fail without ending the watch.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool IsGame(Display* display, Window window) {
    char* name = nullptr;
    const bool game = XFetchName(display, window, &name) && name && std::strcmp(name, "KESTRAVON") == 0;
    if (name) XFree(name);
    return game;
}

// The pixel at (x, y), or a value no frame has when it cannot be read.
unsigned long PixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc == 5 || argc > 6) return 2;
    const double scale = argc >= 3 ? std::atof(argv[2]) : 1;
    const Window output = argc >= 4 ? std::strtoul(argv[3], nullptr, 0) : None;
    const int left = argc == 6 ? std::atoi(argv[4]) : 0;
    const int top = argc == 6 ? std::atoi(argv[5]) : 0;
    if (!(scale >= 1)) return 2;
    // The device pixel at the centre of the game's pixel at that position.
    const auto device = [scale](int position) { return static_cast<int>((position + 0.5) * scale); };
    std::FILE* log = std::fopen(argv[1], "a");
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!log || !display || !XDamageQueryExtension(display, &damageEvent, &damageError)) return 2;
    XSetErrorHandler(IgnoreError);
    struct sigaction stop {};
    stop.sa_handler = [](int) { g_stop = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    std::set<Window> games;
    if (output != None) {
        XDamageCreate(display, output, XDamageReportRawRectangles);
        games.insert(output);
    } else {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    XSync(display, False);
    std::fprintf(log, "ready\n");
    std::fflush(log);

    bool sawTitle = false, sawEnd = false;
    long updates = 0;
    long long first = 0, last = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!g_stop) {
        if (!XPending(display)) {
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            continue;
        }
        if (event.type != damageEvent + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const long long ns = NowNs();
        if (!games.count(damage.drawable)) {
            if (!IsGame(display, damage.drawable)) continue;
            games.insert(damage.drawable);
        }
        if (damage.more) continue;
        if (updates++ == 0) first = ns;
        last = ns;
        if (sawEnd) continue;
        const unsigned long bar = PixelAt(display, damage.drawable, left + device(63), top + device(380));
        const unsigned long box = PixelAt(display, damage.drawable, left + device(100), top + device(300));
        if (!sawTitle && bar == kOrange && box == kWhite) {
            sawTitle = true;
            std::fprintf(log, "title %lld\n", ns);
        } else if (sawTitle && bar == kBlack && box == kBlack &&
                   PixelAt(display, damage.drawable, left + device(500), top + device(300)) == kBlack) {
            sawEnd = true;
            std::fprintf(log, "end %lld\n", ns);
        }
        std::fflush(log);
    }
    std::fprintf(log, "updates %ld %lld %lld\n", updates, first, last);
    std::fclose(log);
    XCloseDisplay(display);
    return 0;
}
