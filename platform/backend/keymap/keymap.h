// Which keys count as the letters and digits of the key table (key_table.h) in the
// asynchronous key state, worked out from a keyboard's keysyms alone, with no X
// server: the X11 backend reads the keyboard and asks this each time it changes.
#pragma once

#include "key_table.h"

#include <array>
#include <cstdint>
#include <vector>

namespace layer::keymap {

// Keycodes as the X server numbers them; 0 is no key.
constexpr int kKeycodes = 256;

// A set of keycodes laid out as XQueryKeymap answers: key k is bit k % 8 of byte k / 8.
using KeySet = std::array<std::uint8_t, kKeycodes / 8>;

// A keyboard as the mapping needs it.
struct Keyboard {
    // For each keycode its groups (layouts), each with its keysyms from shift level one up.
    std::array<std::vector<std::vector<std::uint32_t>>, kKeycodes> keys;
    // The active group; a key with fewer groups wraps it into its own range, as XKB does by default.
    int group = 0;
    // For each key of the table, the keycode of the key its usKeyName names on
    // this keyboard, or 0.
    std::array<std::uint8_t, keys::kKeys.size()> usKeycodes{};
};

// For each key of the table, in its order, the keycodes that count as it.
using Letters = std::array<KeySet, keys::kKeys.size()>;

// Whether the mapping decides the key: the letters and digits. The other keys
// are found by their keysym in any group.
bool Mapped(const keys::Key& key);

// A key counts as a letter or digit when the active group gives it that
// character at any shift level, so Shift and Caps Lock change nothing. A
// character that no key gives comes from its key on the us layout, unless that
// key gives another letter or digit: one key, one character, as the platform's
// virtual keys are, which lets a layout without Latin letters type them.
Letters Map(const Keyboard& keyboard);

// The keycodes that count as a key of the table.
const KeySet& KeysOf(const Letters& letters, const keys::Key& key);

// Whether any key of the set is down in a key state read by XQueryKeymap.
bool AnyDown(const KeySet& keys, const KeySet& down);

}  // namespace layer::keymap
