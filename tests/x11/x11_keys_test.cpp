// The SDL backend's asynchronous key state on a real X server: a private Xvfb,
// keys held down by xdotool and XTEST while the window does not have the focus,
// on one keyboard and on two.
#include "win32_layer.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None, Bool, Status) would take.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr int kServerStartMs = 10000;
constexpr int kKeyStateWaitMs = 2000;

struct State {
    pid_t server = -1;
    HWND window = nullptr;
    std::string unavailable;  // why the tests cannot run on this machine
};

State s;

bool Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// Starts Xvfb on a display number of its own choosing, which it writes to the
// pipe once it accepts clients; returns that number, or an empty string.
std::string StartServer() {
    int ready[2];
    if (pipe(ready) != 0) return {};
    const std::string fd = std::to_string(ready[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Without -noreset the server starts afresh, keymap included, each time its
    // last client leaves: setxkbmap's change would be gone before the window came.
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                          "-screen", "0", "1280x800x24", nullptr};
    const int spawned = posix_spawnp(&s.server, "Xvfb", &actions, nullptr,
                                     const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) s.server = -1;

    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    char c = 0;
    while (s.server > 0 && poll(&readable, 1, kServerStartMs) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    return c == '\n' ? number : std::string{};
}

std::string Start() {
    if (!Shell("command -v Xvfb")) return "Xvfb is not installed: no X server to test the key state on";
    if (!Shell("command -v xdotool")) return "xdotool is not installed: no way to press keys";
    if (!Shell("command -v setxkbmap")) return "setxkbmap is not installed: no way to change the layout";
    const std::string display = StartServer();
    if (display.empty()) return "Xvfb did not start";
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    // The French layout puts A where the US one has Q, so a backend that took
    // key positions for letters would read the wrong key.
    if (!Shell("setxkbmap fr")) return "the X server has no French layout";

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "key state test";
    if (!RegisterClassExA(&windowClass)) return "RegisterClassExA failed";
    s.window = CreateWindowExA(0, "key state test", "key state test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                               300, nullptr, nullptr, nullptr, nullptr);
    if (!s.window) return "CreateWindowExA failed on the X server";
    ShowWindow(s.window, SW_SHOW);
    // SDL gives a window it shows the focus; hand it to the root window, away
    // from under the pointer, so the keys go nowhere near the window.
    if (!Shell("xdotool mousemove 1200 700 && eval $(xdotool getmouselocation --shell) && "
               "xdotool windowfocus --sync $WINDOW")) {
        return "xdotool cannot move the focus";
    }
    return {};
}

void Stop() {
    if (s.window) DefWindowProcA(s.window, WM_CLOSE, 0, 0);
    if (s.server > 0) {
        kill(s.server, SIGTERM);
        waitpid(s.server, nullptr, 0);
    }
    s = State{};
}

bool Down(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// xdotool returns once its request is sent; the server may apply it a moment later.
bool Becomes(int virtualKey, bool down) {
    for (int waited = 0; waited < kKeyStateWaitMs; waited += 5) {
        if (Down(virtualKey) == down) return true;
        usleep(5000);
    }
    return false;
}

class X11KeyStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s.unavailable = Start(); }
    static void TearDownTestSuite() { Stop(); }
    void SetUp() override {
        if (!s.unavailable.empty()) GTEST_SKIP() << s.unavailable;
    }
    void TearDown() override { Shell("xdotool keyup t a q"); }
};

TEST_F(X11KeyStateTest, SeesAKeyHeldDownWhileTheWindowHasNoFocus) {
    ASSERT_TRUE(Shell("test \"$(xdotool getwindowfocus)\" != \"$(xdotool search --name '^key state test$')\""))
        << "the window has the focus";
    ASSERT_FALSE(Down('T'));
    ASSERT_TRUE(Shell("xdotool keydown t"));
    EXPECT_TRUE(Becomes('T', true));
    EXPECT_FALSE(Down('O')) << "only the key held";
    ASSERT_TRUE(Shell("xdotool keyup t"));
    EXPECT_TRUE(Becomes('T', false));
}

TEST_F(X11KeyStateTest, FindsLettersWhereTheLayoutPutsThem) {
    ASSERT_TRUE(Shell("xdotool keydown a"));
    EXPECT_TRUE(Becomes('A', true));
    EXPECT_FALSE(Down('Q')) << "the key that is Q in the US layout is A here";
    ASSERT_TRUE(Shell("xdotool keyup a"));
    EXPECT_TRUE(Becomes('A', false));

    ASSERT_TRUE(Shell("xdotool keydown q"));
    EXPECT_TRUE(Becomes('Q', true));
    EXPECT_FALSE(Down('A'));
}

// Keycodes on the evdev model Xvfb has: T and O on the French layout as on the US one.
constexpr unsigned kT = 28;
constexpr unsigned kO = 32;

// A second keyboard: a master pair of its own, whose XTEST keyboard presses
// keys beside the core one.
class SecondKeyboard {
public:
    SecondKeyboard() : display_(XOpenDisplay(nullptr)) {
        int major = 2, minor = 2;
        if (!display_ || XIQueryVersion(display_, &major, &minor) != Success) return;
        XIAddMasterInfo add{XIAddMaster, const_cast<char*>("second"), True, True};
        XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
        XSync(display_, False);
        master_ = Find("second keyboard");
        const int xtest = Find("second XTEST keyboard");
        if (master_ > 0 && xtest > 0) device_ = XOpenDevice(display_, static_cast<XID>(xtest));
    }
    ~SecondKeyboard() {
        Remove();
        if (display_) XCloseDisplay(display_);
    }
    bool Ready() const { return device_ != nullptr; }
    void Key(unsigned keycode, bool down) {
        XTestFakeDeviceKeyEvent(display_, device_, keycode, down, nullptr, 0, CurrentTime);
        XSync(display_, False);
    }
    void CoreKey(unsigned keycode, bool down) {
        XTestFakeKeyEvent(display_, keycode, down, CurrentTime);
        XSync(display_, False);
    }
    // The server releases what the keyboard held.
    void Remove() {
        if (!device_) return;
        XCloseDevice(display_, device_);
        device_ = nullptr;
        XIRemoveMasterInfo remove{XIRemoveMaster, master_, XIFloating, 0, 0};
        XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
        XSync(display_, False);
    }

private:
    int Find(const char* name) {
        int count = 0, id = -1;
        XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (std::string(devices[i].name) == name) id = devices[i].deviceid;
        }
        XIFreeDeviceInfo(devices);
        return id;
    }

    Display* display_;
    int master_ = -1;
    XDevice* device_ = nullptr;
};

// The core keyboard taps O: once the key state shows it up again, every report
// sent before it has been taken too.
bool CaughtUp(SecondKeyboard& keyboards) {
    keyboards.CoreKey(kO, true);
    const bool down = Becomes('O', true);
    keyboards.CoreKey(kO, false);
    return down && Becomes('O', false);
}

// A read of the keymap between the press and the release saw the key up: a
// press and its release taken in one poll leave it up.
TEST_F(X11KeyStateTest, AKeyPressedAndReleasedBetweenTwoPollsIsUp) {
    SecondKeyboard keyboards;
    ASSERT_FALSE(Down('T'));
    keyboards.CoreKey(kT, true);
    keyboards.CoreKey(kT, false);
    ASSERT_TRUE(CaughtUp(keyboards));
    EXPECT_FALSE(Down('T'));
}

// XQueryKeymap answers for the core keyboard's pair alone, which let the key go
// up at the first release.
TEST_F(X11KeyStateTest, AKeyHeldOnTwoKeyboardsIsDownUntilBothReleaseIt) {
    SecondKeyboard keyboards;
    ASSERT_TRUE(keyboards.Ready()) << "no second keyboard";
    keyboards.CoreKey(kT, true);
    keyboards.Key(kT, true);
    EXPECT_TRUE(Becomes('T', true));
    keyboards.CoreKey(kT, false);
    ASSERT_TRUE(CaughtUp(keyboards));
    EXPECT_TRUE(Down('T')) << "the second keyboard still holds it";
    keyboards.Key(kT, false);
    EXPECT_TRUE(Becomes('T', false));
}

TEST_F(X11KeyStateTest, AKeyHeldOnARemovedKeyboardIsUp) {
    SecondKeyboard keyboards;
    ASSERT_TRUE(keyboards.Ready()) << "no second keyboard";
    keyboards.Key(kT, true);
    keyboards.CoreKey(kO, true);
    EXPECT_TRUE(Becomes('T', true));
    keyboards.Remove();
    EXPECT_TRUE(Becomes('T', false));
    EXPECT_TRUE(Down('O')) << "the core keyboard still holds it";
    keyboards.CoreKey(kO, false);
    EXPECT_TRUE(Becomes('O', false));
}

}  // namespace
