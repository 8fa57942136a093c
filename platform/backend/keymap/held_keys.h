// The keys held down, kept from a server's reports of each key's presses and
// releases on every keyboard, with no X calls: the X11 backend feeds it raw key
// events and, when it says it is out of step, the whole key state read anew.
//
// A key is down while any keyboard holds it, so two keyboards holding the same
// key hold it until both release it. Keyboards are grouped under master
// keyboards, as XInput 2 has them, and a read of the whole state (XQueryKeymap)
// answers for one master: it says which keys are down there but not on which of
// its keyboards. Those keys stay down until a keyboard releases them, and a
// release of such a key asks for another read, since another keyboard may hold
// it still. A release of a key no keyboard was known to hold shows that reports
// were missed, and asks for a read too.
#pragma once

#include "keymap.h"

#include <vector>

namespace layer::keymap {

struct HeldKeys {
    struct Keyboard {
        int master;  // the device number of the master keyboard it is attached to
        int device;  // its own
        KeySet keys;
    };
    // Each keyboard that reported a key, with the keys it holds.
    std::vector<Keyboard> keyboards;
    // Down at the last read, on a keyboard of the read master not known.
    KeySet unplaced{};
    // Whether the state could be wrong until the whole of it is read again; so at first.
    bool outOfStep = true;
};

void Press(HeldKeys& held, int master, int device, int keycode);
void Release(HeldKeys& held, int master, int device, int keycode);
// A keyboard or a master removed or disabled: what it held is released, and any
// other change of the keyboards may have gone unreported, so a read is due.
void Remove(HeldKeys& held, int device);
// The whole state as read for one master (XQueryKeymap's keys down); in step again.
void Resync(HeldKeys& held, int master, const KeySet& down);
// The keys down on any keyboard.
KeySet Down(const HeldKeys& held);

}  // namespace layer::keymap
