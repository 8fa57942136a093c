// The SDL backend's X11 keyboard: the physical state of a key, whatever window
// has the focus, with the letters and digits where the active layout has them.
//
// The keys held are kept from XInput 2 raw key events, which from version 2.1
// on reach a client whatever window has the focus and whatever grabs are
// active, from every keyboard. They come on a connection of the keyboard's own,
// which SDL neither reads nor waits on: a poll takes what the server has sent
// and makes no request. The whole state is read with XQueryKeymap at start and
// whenever it could be out of step: a keyboard added, removed, disabled or
// changed, the keyboard map replaced, reports that do not add up (held_keys.h).
// That read answers for the core master keyboard only: the keys of a second
// master's keyboards are known from their reports alone. A server without
// XInput 2.1, or one that refuses the raw key events, is polled, one
// XQueryKeymap a poll.
//
// A server that shows neither XInput nor XKB, as the SECURITY extension hides
// them from an untrusted client (ssh -X), whose XQueryKeymap it answers with no
// key down: there the keys come from the window's own key events, and count
// only while it has the focus, which one line on standard error says.
//
// The keyboard itself (its keysyms in every group, the active group and the
// keys' XKB names) is read only when it has changed: XKB reports a group
// switch, a new keymap (setxkbmap) and another keyboard taking over. A report
// can be in Xlib's queue before SDL has taken it, so the queue is looked
// through at each poll, and a switch counts from the first poll after the
// report was read. Space and F4, and every key on a server without XKB, are
// found by their keysym in any group, as Xlib finds them.
#include "held_keys.h"
#include "keymap.h"
#include "notice.h"
#include "x11.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <poll.h>

#include <cstring>

namespace layer::x11 {
namespace {

// The key table numbers keysyms as X does.
static_assert(keys::Find('A')->keysym == XK_a && keys::Find('Z')->keysym == XK_z);
static_assert(keys::Find('0')->keysym == XK_0 && keys::Find('9')->keysym == XK_9);
static_assert(keys::Find(VK_SPACE)->keysym == XK_space && keys::Find(VK_F4)->keysym == XK_F4);

// Where the keys held come from.
enum class Source {
    Poll,    // XQueryKeymap at each poll
    Raw,     // XInput 2 raw key events
    Window,  // the window's key events, while it has the focus
};

// The keyboard and master number the window's key events are kept under.
constexpr int kWindowKeys = 0;

struct State {
    Source source = Source::Poll;
    Display* raw = nullptr;      // the connection the raw key events come on
    int inputOpcode = 0;         // XInput's major opcode on it
    int coreKeyboard = 0;        // the master keyboard XQueryKeymap answers for on it
    bool rawRefused = false;     // whether the server refused the raw key events' selection
    // The first request of the last key state read on it: a raw key event with
    // a lower serial came before the read and is in it.
    unsigned long rawReadFrom = 0;
    keymap::HeldKeys held;
    bool xkb = false;   // whether the server has XKB and reports its changes
    int xkbEvent = 0;   // XKB's event number
    // The first request of the last read: a report of a change with a lower
    // serial came before the read and is in it.
    unsigned long readFrom = 0;
    bool stale = true;  // whether the keyboard may have changed since it was read
    bool read = false;  // whether letters hold a keyboard that was read
    keymap::Letters letters{};
};

State s;

bool IsChange(const XEvent& event) {
    if (!s.xkb || event.type != s.xkbEvent) return false;
    const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
    return xkb->any.xkb_type == XkbNewKeyboardNotify || xkb->any.xkb_type == XkbMapNotify ||
           (xkb->any.xkb_type == XkbStateNotify && (xkb->state.changed & XkbGroupStateMask));
}

void Note(const XEvent& event) {
    if (!IsChange(event)) return;
    if (event.xany.serial >= s.readFrom) s.stale = true;
    // A new keymap may bring another range of keycodes.
    if (reinterpret_cast<const XkbEvent*>(&event)->any.xkb_type != XkbStateNotify) s.held.outOfStep = true;
}

Bool NoteQueued(Display*, XEvent* event, XPointer) {
    Note(*event);
    return False;
}

void ReadKeys(keymap::Keyboard& keyboard, XkbDescPtr xkb) {
    for (int code = xkb->min_key_code; code <= xkb->max_key_code && code < keymap::kKeycodes; ++code) {
        auto& groups = keyboard.keys[static_cast<std::size_t>(code)];
        const auto keycode = static_cast<KeyCode>(code);
        for (int group = 0; group < static_cast<int>(XkbKeyNumGroups(xkb, keycode)); ++group) {
            auto& levels = groups.emplace_back();
            for (int level = 0; level < static_cast<int>(XkbKeyGroupWidth(xkb, keycode, group)); ++level) {
                levels.push_back(static_cast<std::uint32_t>(XkbKeySymEntry(xkb, keycode, level, group)));
            }
        }
        const char* name = xkb->names->keys[code].name;
        for (std::size_t place = 0; place < keys::kKeys.size(); ++place) {
            const char* usName = keys::kKeys[place].usKeyName;
            if (usName && std::strncmp(name, usName, XkbKeyNameLength) == 0) {
                keyboard.usKeycodes[place] = static_cast<std::uint8_t>(code);
            }
        }
    }
}

// Three round trips: the keysyms, the key names and the active group.
void Read() {
    Display* const display = Connection();
    s.readFrom = NextRequest(display);
    s.stale = false;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    XkbStateRec state{};
    s.read = xkb && XkbGetNames(display, XkbKeyNamesMask, xkb) == Success &&
             XkbGetState(display, XkbUseCoreKbd, &state) == Success;
    if (s.read) {
        keymap::Keyboard keyboard;
        keyboard.group = state.group;
        ReadKeys(keyboard, xkb);
        s.letters = keymap::Map(keyboard);
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
}

int RefuseRawKeys(Display*, XErrorEvent*) {
    s.rawRefused = true;
    return 0;
}

// Raw key events from every keyboard, each once, through its master keyboard
// with the keyboard that sent it as its source, and the changes of the
// keyboards, which only the selection for all devices gives.
bool WatchRawKeys(Display* display) {
    Display* const raw = XOpenDisplay(DisplayString(display));
    if (!raw) return false;
    int event = 0, error = 0, major = 2, minor = 1;
    const bool usable = XQueryExtension(raw, "XInputExtension", &s.inputOpcode, &event, &error) &&
                        XIQueryVersion(raw, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 1));
    if (!usable) {
        XCloseDisplay(raw);
        return false;
    }
    unsigned char keyMask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(keyMask, XI_RawKeyPress);
    XISetMask(keyMask, XI_RawKeyRelease);
    XISetMask(keyMask, XI_DeviceChanged);
    unsigned char deviceMask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(deviceMask, XI_HierarchyChanged);
    XIEventMask masks[] = {{XIAllMasterDevices, sizeof keyMask, keyMask},
                           {XIAllDevices, sizeof deviceMask, deviceMask}};
    // A server can refuse them, as to an untrusted client it shows XInput to.
    const XErrorHandler previous = XSetErrorHandler(RefuseRawKeys);
    XISelectEvents(raw, DefaultRootWindow(raw), masks, 2);
    XSync(raw, False);
    XSetErrorHandler(previous);
    if (s.rawRefused) {
        XCloseDisplay(raw);
        return false;
    }
    // XQueryKeymap reads the keyboard paired with the connection's pointer.
    int pointer = 0, count = 0;
    if (XIGetClientPointer(raw, None, &pointer)) {
        if (XIDeviceInfo* info = XIQueryDevice(raw, pointer, &count)) {
            s.coreKeyboard = count == 1 ? info->attachment : 0;
            XIFreeDeviceInfo(info);
        }
    }
    s.raw = raw;
    return true;
}

void TakeRaw(XEvent& event) {
    XGenericEventCookie& cookie = event.xcookie;
    if (event.type != GenericEvent || cookie.extension != s.inputOpcode || !XGetEventData(s.raw, &cookie)) return;
    switch (cookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            if (event.xany.serial < s.rawReadFrom) break;
            const auto* key = static_cast<const XIRawEvent*>(cookie.data);
            if (cookie.evtype == XI_RawKeyPress) {
                keymap::Press(s.held, key->deviceid, key->sourceid, key->detail);
            } else {
                keymap::Release(s.held, key->deviceid, key->sourceid, key->detail);
            }
            break;
        }
        case XI_HierarchyChanged: {
            const auto* change = static_cast<const XIHierarchyEvent*>(cookie.data);
            constexpr int kGone = XIMasterRemoved | XISlaveRemoved | XISlaveDetached | XIDeviceDisabled;
            for (int i = 0; i < change->num_info; ++i) {
                if (change->info[i].flags & kGone) keymap::Remove(s.held, change->info[i].deviceid);
            }
            if (change->flags) s.held.outOfStep = true;
            break;
        }
        case XI_DeviceChanged:
            // A switch between the keyboards behind a master changes nothing held.
            if (static_cast<const XIDeviceChangedEvent*>(cookie.data)->reason == XIDeviceChange) {
                s.held.outOfStep = true;
            }
            break;
        default:
            break;
    }
    XFreeEventData(s.raw, &cookie);
}

// Takes every event Xlib has or can read without waiting; nothing is left
// behind in Xlib or its XCB buffers, so the socket alone can hold more.
void TakeRawEvents() {
    while (XEventsQueued(s.raw, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(s.raw, &event);
        TakeRaw(event);
    }
}

// What the server has sent, without a request; the whole state read when it
// could be out of step. At rest a poll is one look at the socket.
keymap::KeySet RawKeysDown() {
    pollfd socket{ConnectionNumber(s.raw), POLLIN, 0};
    if (poll(&socket, 1, 0) != 0) TakeRawEvents();
    if (s.held.outOfStep) {
        keymap::KeySet down{};
        s.rawReadFrom = NextRequest(s.raw);
        XQueryKeymap(s.raw, reinterpret_cast<char*>(down.data()));
        keymap::Resync(s.held, s.coreKeyboard, down);
        // Reports that came with the reply, the later ones among them still to count.
        TakeRawEvents();
    }
    return keymap::Down(s.held);
}

// A release the server sends only to repeat the key, right before the press
// that repeats it, as X does where XKB cannot be asked to repeat presses alone.
bool RepeatsNext(Display* display, const XKeyEvent& release) {
    if (XEventsQueued(display, QueuedAlready) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

void NoteWindowKey(const XEvent& event) {
    if (event.xany.window != WindowId()) return;
    switch (event.type) {
        case KeyPress:
            keymap::Press(s.held, kWindowKeys, kWindowKeys, static_cast<int>(event.xkey.keycode));
            break;
        case KeyRelease:
            if (!RepeatsNext(event.xany.display, event.xkey)) {
                keymap::Release(s.held, kWindowKeys, kWindowKeys, static_cast<int>(event.xkey.keycode));
            }
            break;
        case FocusOut:
            keymap::Resync(s.held, kWindowKeys, keymap::KeySet{});
            break;
        default:
            break;
    }
}

keymap::KeySet KeysDown() {
    switch (s.source) {
        case Source::Raw:
            return RawKeysDown();
        case Source::Window:
            return keymap::Down(s.held);
        case Source::Poll:
            break;
    }
    keymap::KeySet down{};
    XQueryKeymap(Connection(), reinterpret_cast<char*>(down.data()));
    return down;
}

}  // namespace

void WatchKeyboard() {
    s = State{};
    Display* const display = Connection();
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    s.xkb = XkbQueryExtension(display, &opcode, &s.xkbEvent, &error, &major, &minor);
    if (WatchRawKeys(display)) {
        s.source = Source::Raw;
    } else if (!s.xkb) {
        s.source = Source::Window;
        TellPlayer("the X server does not show this program the keyboard (an untrusted connection, as ssh -X "
                   "makes): keys count only while the window has the focus");
    }
    if (!s.xkb) return;
    constexpr unsigned long kMaps = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, kMaps, kMaps);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
}

void ForgetKeyboard() {
    if (s.raw) XCloseDisplay(s.raw);
    s = State{};
}

void NoteKeyboardEvent(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    Note(msg->msg.x11.event);
    if (s.source == Source::Window) NoteWindowKey(msg->msg.x11.event);
}

bool KeyDown(const keys::Key& key) {
    Display* const display = Connection();
    const keymap::KeySet down = KeysDown();
    if (s.xkb && keymap::Mapped(key)) {
        if (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent unused;
            XCheckIfEvent(display, &unused, NoteQueued, nullptr);
        }
        if (s.stale) Read();
        if (s.read) return keymap::AnyDown(keymap::KeysOf(s.letters, key), down);
    }
    const KeyCode code = XKeysymToKeycode(display, key.keysym);
    return code != 0 && ((down[code / 8] >> (code % 8)) & 1);
}

}  // namespace layer::x11
