// Which keys count as the letters 'A'..'Z' and the digits '0'..'9' of the
// asynchronous key state, worked out from a keyboard's keysyms alone, with no
// X server: the X11 backend reads the keyboard and asks this each time it changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace layer::keymap {

// Keycodes as the X server numbers them; 0 is no key.
constexpr int kKeycodes = 256;
// The characters mapped, as their virtual keys: 'A'..'Z', then '0'..'9'.
constexpr int kCharacters = 36;

// A set of keycodes laid out as XQueryKeymap answers: key k is bit k % 8 of byte k / 8.
using KeySet = std::array<std::uint8_t, kKeycodes / 8>;

// A keyboard as the mapping needs it.
struct Keyboard {
    // For each keycode its groups (layouts), each with its keysyms from shift level one up.
    std::array<std::vector<std::vector<std::uint32_t>>, kKeycodes> keys;
    // The active group; a key with fewer groups wraps it into its own range, as XKB does.
    int group = 0;
    // For each character, the key the us layout gives it on this keyboard model, or 0.
    std::array<std::uint8_t, kCharacters> usKeycodes{};
};

// For each character, in the order above, the keys that count as it.
using Letters = std::array<KeySet, kCharacters>;

// The place of a virtual key among the characters, or -1 for another key.
int CharacterIndex(int virtualKey);

// A key counts as a character when the active group gives it that letter or
// digit at any shift level, so Shift and Caps Lock change nothing. A character
// that no key gives comes from its key on the us layout, unless that key gives
// another letter or digit: one key, one character, as the platform's virtual keys
// are, which lets a layout without Latin letters type them.
Letters Map(const Keyboard& keyboard);

// Whether any key of the set is down in a key state read by XQueryKeymap.
bool AnyDown(const KeySet& keys, const KeySet& down);

}  // namespace layer::keymap
