// Presses keys by keycode through XTEST, which no layout rewrites, and switches
// the keyboard's active group, as a player on another layout would.
//
//   xtest_keys type KEYCODE...   each key down for 150 ms, then up and a 100 ms pause,
//                                so that a poll every 10 ms sees it down and up again
//   xtest_keys group N           locks group N (0 for the first layout) and waits until
//                                the server reports it active
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr useconds_t kHoldUs = 150000;
constexpr useconds_t kPauseUs = 100000;
constexpr int kGroupWaitMs = 2000;

int Type(Display* display, int count, char** codes) {
    for (int i = 0; i < count; ++i) {
        const long code = std::strtol(codes[i], nullptr, 10);
        if (code < 8 || code > 255) {
            std::cerr << "xtest_keys: no keycode " << codes[i] << "\n";
            return 2;
        }
        XTestFakeKeyEvent(display, static_cast<unsigned>(code), True, CurrentTime);
        XSync(display, False);
        usleep(kHoldUs);
        XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
        XSync(display, False);
        usleep(kPauseUs);
    }
    return 0;
}

int LockGroup(Display* display, const char* number) {
    const int group = std::atoi(number);
    if (!XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group))) return 1;
    for (int waited = 0; waited < kGroupWaitMs; waited += 10) {
        XkbStateRec state{};
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success && state.group == group) return 0;
        usleep(10000);
    }
    std::cerr << "xtest_keys: group " << group << " never became active\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool type = argc >= 3 && std::strcmp(argv[1], "type") == 0;
    const bool group = argc == 3 && std::strcmp(argv[1], "group") == 0;
    if (!type && !group) {
        std::cerr << "usage: xtest_keys type KEYCODE... | xtest_keys group N\n";
        return 2;
    }
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!display) {
        std::cerr << "xtest_keys: cannot open the display with XKB\n";
        return 2;
    }
    if (type && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::cerr << "xtest_keys: the display has no XTEST\n";
        XCloseDisplay(display);
        return 2;
    }
    const int result = type ? Type(display, argc - 2, argv + 2) : LockGroup(display, argv[2]);
    XCloseDisplay(display);
    return result;
}
