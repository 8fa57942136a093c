// The headless backend: a window in memory, virtual time and scripted input.
//
// The window is never on a screen: its client area is the outer size asked for,
// as without a window manager. Time moves only when the loop waits: it jumps to
// the deadline at once, so a thousand ticks take milliseconds. When the loop
// would wait with no timer running and no input scripted, nothing could ever
// happen again, so the window is closed as its user would.
//
// The backend owns the time, so it is also what sees each tick fall due: when
// the loop looks for an event and finds none while a timer is due that it has
// not announced, it runs the tick script first and hands out what the script
// queued, so the tick that follows sees it.
//
// It is also the template for a new backend: it defines every call of the
// contract (backend.h) and reads nothing but backend.h and base/, as every
// backend does. Each call says what any backend must do, then what this one
// does. A backend's own test hooks (headless.h here) are its own; the whole
// layer's are in testing/.
#include "backend.h"
#include "headless.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace layer {
namespace {

struct State {
    bool open = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::deque<backend::Event> events;
    std::uint64_t now = 0;
    std::uint64_t announced = UINT64_MAX;  // the due time of the tick announced last
    int resizedWidth = 0;  // the size the next Resized event gives the window
    int resizedHeight = 0;
    std::bitset<256> keys;
    std::function<void(int)> onTick;
    std::function<void(int)> onKeyPoll;
    std::function<void(const Box&)> onPresent;
    int ticks = 0;
    int presents = 0;
    std::vector<Box> uncoveredShown;
    std::vector<IconImage> icon;
    std::vector<std::string> shownTexts;
    int textsShown = 0;
};

State s;

void Queue(backend::Event event) { s.events.push_back(event); }

// Counts a tick falling due at due, the loop's deadline, and shows it to the
// script, once a tick. A deadline of 0 is no timer's: timers fall due a period
// after virtual time 0 at the earliest.
void Announce(std::uint64_t due) {
    if (due == 0 || due > s.now || due == s.announced) return;
    s.announced = due;
    ++s.ticks;
    if (s.onTick) s.onTick(s.ticks);
}

bool TakeEvent(backend::Event& event) {
    if (s.events.empty()) return false;
    event = s.events.front();
    s.events.pop_front();
    if (event.kind == backend::Event::Kind::Resized) {
        s.width = s.resizedWidth;
        s.height = s.resizedHeight;
        s.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    }
    return true;
}

}  // namespace

namespace backend {

// Makes the window, hidden, with the title (UTF-8) and outer size asked for,
// and the pixels of its client area; false when there is already one or no
// window can be made. A backend that shows a real window ends the process
// through exits.h when no display can show it. Here the client area is the
// outer size, and a new window starts the run's counts afresh.
bool Open(const char*, int, int, int width, int height) {
    if (s.open || width <= 0 || height <= 0) return false;
    s.open = true;
    s.ticks = 0;
    s.announced = UINT64_MAX;
    s.presents = 0;
    s.uncoveredShown.clear();
    s.icon.clear();
    s.width = width;
    s.height = height;
    s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return true;
}

// Gives the window its icon, every size of it, before it is shown. Kept for
// WindowIcon().
void SetIcon(const std::vector<IconImage>& icon) { s.icon = icon; }

// Shows the window; may make new pixels, which the layer takes at once. Here
// nothing changes.
void Show() {}

// Closes the window; its pixels go with it.
void Close() { s.open = false; }

// The client area's pixels, which the layer draws into; empty without a window.
PixelView Pixels() {
    if (!s.open) return {};
    return {s.pixels.data(), s.width, s.height, s.width};
}

// The present: puts that part of Pixels() on the screen. Here the pixels are
// the screen already, so a present is only counted and shown to OnPresent.
void Present(const Box& box) {
    ++s.presents;
    if (s.onPresent) s.onPresent(box);
}

// Puts an uncovered part on the screen again as last presented. Kept for
// UncoveredShown().
void ShowUncovered(const Box& area) { s.uncoveredShown.push_back(area); }

// Keeps the window's texts for ShownTexts(), counting them for TextsShown().
void ShowTexts(const std::vector<std::string>& texts) {
    s.shownTexts = texts;
    ++s.textsShown;
}

// Hands out the next event, waiting until deadlineMs at the latest. Here the
// events are the ones tests queue, and waiting moves virtual time to the
// deadline at once; with no deadline and nothing queued, the window closes.
bool WaitEvent(Event& event, std::uint64_t deadlineMs) {
    if (TakeEvent(event)) return true;
    if (deadlineMs == UINT64_MAX) {
        if (!s.open) return false;
        event = Event{Event::Kind::Close};
        return true;
    }
    s.now = std::max(s.now, deadlineMs);
    Announce(deadlineMs);
    return TakeEvent(event);
}

// Milliseconds on a monotonic clock: here virtual time.
std::uint64_t NowMs() { return s.now; }

// Whether a key is held, as the keyboard has it now. Here the keys tests hold.
bool KeyDown(int virtualKey) {
    if (s.onKeyPoll) s.onKeyPoll(virtualKey);
    return s.keys.test(static_cast<std::size_t>(virtualKey));
}

}  // namespace backend

namespace testing {

void OnTick(std::function<void(int)> script) { s.onTick = std::move(script); }
void OnKeyPoll(std::function<void(int)> hook) { s.onKeyPoll = std::move(hook); }

void PressKey(int virtualKey) { s.keys.set(static_cast<std::size_t>(virtualKey & 0xFF)); }
void ReleaseKey(int virtualKey) { s.keys.reset(static_cast<std::size_t>(virtualKey & 0xFF)); }
void ReleaseAllKeys() { s.keys.reset(); }

void RequestClose() { Queue(backend::Event{backend::Event::Kind::Close}); }

void Elapse(int milliseconds) { s.now += static_cast<std::uint64_t>(milliseconds); }

void KeyMessage(int virtualKey, bool down, bool alt) {
    backend::Event event{down ? backend::Event::Kind::KeyDown : backend::Event::Kind::KeyUp};
    event.virtualKey = virtualKey;
    event.alt = alt;
    Queue(event);
}

void Click(int button, int x, int y, int clicks) {
    backend::Event event{backend::Event::Kind::ButtonDown};
    event.button = button;
    event.x = x;
    event.y = y;
    event.clicks = clicks;
    Queue(event);
    event.kind = backend::Event::Kind::ButtonUp;
    Queue(event);
}

void Uncover(const Box& area) {
    backend::Event event{backend::Event::Kind::Uncovered};
    event.area = area;
    Queue(event);
}

void Resize(int width, int height) {
    s.resizedWidth = width;
    s.resizedHeight = height;
    Queue(backend::Event{backend::Event::Kind::Resized});
}

void MoveMouse(int x, int y) {
    backend::Event event{backend::Event::Kind::MouseMove};
    event.x = x;
    event.y = y;
    Queue(event);
}

PixelView Screen() { return {s.pixels.data(), s.width, s.height, s.width}; }
int Presents() { return s.presents; }
const std::vector<Box>& UncoveredShown() { return s.uncoveredShown; }
const std::vector<IconImage>& WindowIcon() { return s.icon; }
void OnPresent(std::function<void(const Box&)> hook) { s.onPresent = std::move(hook); }
int Ticks() { return s.ticks; }

const std::vector<std::string>& ShownTexts() { return s.shownTexts; }

int TextsShown() { return s.textsShown; }

}  // namespace testing
}  // namespace layer
