// The keys the layer knows, each as a virtual key, the X keysym of the symbol
// it produces and the XKB name of the key that produces it on the us layout:
// the one table every look-up reads.
//
// Letter keys are found by the letter they produce in the active layout, so
// the keysym of A is that of the small letter a, as X names the key's symbol.
// A layout without Latin letters gives them from the keys they have on the us
// layout, which XKB names by their place on the keyboard (AD05 is the fifth
// key of the top letter row), whatever keycodes the keyboard model gives them.
#pragma once

#include "win32_layer.h"

#include <array>
#include <cstdint>

namespace layer::keys {

struct Key {
    int virtualKey;
    std::uint32_t keysym;  // X's number of the symbol, as X11/keysymdef.h has it
    // For a letter or digit, XKB's name of its key as the us layout's symbols file has it.
    const char* usKeyName;
};

// The letters A to Z, the digits 0 to 9, the space bar and F4.
inline constexpr std::array<Key, 38> kKeys = [] {
    constexpr const char* kLetterKeys[26] = {
        "AC01", "AB05", "AB03", "AC03", "AD03", "AC04", "AC05", "AC06", "AD08", "AC07", "AC08", "AC09", "AB07",
        "AB06", "AD09", "AD10", "AD01", "AD04", "AC02", "AD05", "AD07", "AB04", "AD02", "AB02", "AD06", "AB01",
    };
    constexpr const char* kDigitKeys[10] = {
        "AE10", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09",
    };
    std::array<Key, 38> keys{};
    std::size_t at = 0;
    for (int i = 0; i < 26; ++i) keys[at++] = {'A' + i, 0x0061u + i, kLetterKeys[i]};
    for (int i = 0; i < 10; ++i) keys[at++] = {'0' + i, 0x0030u + i, kDigitKeys[i]};
    keys[at++] = {VK_SPACE, 0x0020, nullptr};
    keys[at++] = {VK_F4, 0xFFC1, nullptr};
    return keys;
}();

// The key of a virtual key, or null for one the layer does not know.
constexpr const Key* Find(int virtualKey) {
    for (const Key& key : kKeys) {
        if (key.virtualKey == virtualKey) return &key;
    }
    return nullptr;
}

}  // namespace layer::keys
