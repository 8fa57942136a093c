// The SDL backend's X11 keyboard: the physical state of a key, whatever window
// has the focus, with the letters and digits where the active layout has them.
//
// A poll is one XQueryKeymap. The keyboard itself (its keysyms in every group,
// the active group and the keys' XKB names) is read only when it has changed:
// XKB reports a group switch, a new keymap (setxkbmap) and another keyboard
// taking over. A reply can bring such a report in before SDL has seen it, so
// the queue is looked through after each key state read, and a switch counts
// from the first poll after it. Space and F4, and every key on a server
// without XKB, are found by their keysym in any group, as Xlib finds them.
#include "keymap.h"
#include "x11.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace layer::x11 {
namespace {

// The key table numbers keysyms as X does.
static_assert(keys::Find('A')->keysym == XK_a && keys::Find('Z')->keysym == XK_z);
static_assert(keys::Find('0')->keysym == XK_0 && keys::Find('9')->keysym == XK_9);
static_assert(keys::Find(VK_SPACE)->keysym == XK_space && keys::Find(VK_F4)->keysym == XK_F4);

struct State {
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
    if (IsChange(event) && event.xany.serial >= s.readFrom) s.stale = true;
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

}  // namespace

void WatchKeyboard() {
    s = State{};
    Display* const display = Connection();
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    s.xkb = XkbQueryExtension(display, &opcode, &s.xkbEvent, &error, &major, &minor);
    if (!s.xkb) return;
    constexpr unsigned long kMaps = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, kMaps, kMaps);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
}

void ForgetKeyboard() { s = State{}; }

void NoteKeyboardChange(const SDL_SysWMmsg* msg) {
    if (msg && msg->subsystem == SDL_SYSWM_X11) Note(msg->msg.x11.event);
}

bool KeyDown(const keys::Key& key) {
    Display* const display = Connection();
    keymap::KeySet down{};
    XQueryKeymap(display, reinterpret_cast<char*>(down.data()));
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
