// The keys held down, kept from a server's reports of each key's presses and
// releases on every keyboard, with no X calls: the X11 backend feeds it raw key
// events and, when it says it is out of step, the whole key state read anew.
//
// A key is down while any keyboard holds it, so two keyboards holding the same
// key hold it until both release it. A read of the whole state says which keys
// are down but not on which keyboard: those keys stay down until a keyboard
// releases them, and a release of such a key asks for another read, since
// another keyboard may hold it still. A release of a key no keyboard was known
// to hold shows that reports were missed, and asks for a read too.
#pragma once

#include "keymap.h"

#include <utility>
#include <vector>

namespace layer::keymap {

struct HeldKeys {
    // Each keyboard that reported a key, by its device number, with the keys it holds.
    std::vector<std::pair<int, KeySet>> keyboards;
    // Down at the last read, on a keyboard not known.
    KeySet unplaced{};
    // Whether the state could be wrong until the whole of it is read again; so at first.
    bool outOfStep = true;
};

void Press(HeldKeys& held, int keyboard, int keycode);
void Release(HeldKeys& held, int keyboard, int keycode);
// A keyboard removed or disabled: what it held is released, and any other
// change of the keyboards may have gone unreported, so a read is due.
void Remove(HeldKeys& held, int keyboard);
// The whole state as read (XQueryKeymap's keys down); in step again.
void Resync(HeldKeys& held, const KeySet& down);
// The keys down on any keyboard.
KeySet Down(const HeldKeys& held);

}  // namespace layer::keymap
