// The keys the layer knows, each as a virtual key, the X keysym of the symbol
// it produces and SDL's key code: the one table every look-up reads.
//
// Letter keys are found by the letter they produce in the current layout, so
// the keysym of A is that of the small letter a, as X names the key's symbol.
#pragma once

#include "win32_layer.h"

#include <SDL_keycode.h>

#include <array>
#include <cstdint>

namespace layer::keys {

struct Key {
    int virtualKey;
    std::uint32_t keysym;  // X's number of the symbol, as X11/keysymdef.h has it
    SDL_Keycode sdlKey;
};

// The letters A to Z, the digits 0 to 9, the space bar and F4.
inline constexpr std::array<Key, 38> kKeys = [] {
    std::array<Key, 38> keys{};
    std::size_t at = 0;
    for (int i = 0; i < 26; ++i) keys[at++] = {'A' + i, 0x0061u + i, SDLK_a + i};
    for (int i = 0; i < 10; ++i) keys[at++] = {'0' + i, 0x0030u + i, SDLK_0 + i};
    keys[at++] = {VK_SPACE, 0x0020, SDLK_SPACE};
    keys[at++] = {VK_F4, 0xFFC1, SDLK_F4};
    return keys;
}();

// The key of a virtual key, or null for one the layer does not know.
constexpr const Key* Find(int virtualKey) {
    for (const Key& key : kKeys) {
        if (key.virtualKey == virtualKey) return &key;
    }
    return nullptr;
}

// The key of an SDL key code, or null for one the layer does not know.
constexpr const Key* FindSdl(SDL_Keycode sdlKey) {
    for (const Key& key : kKeys) {
        if (key.sdlKey == sdlKey) return &key;
    }
    return nullptr;
}

}  // namespace layer::keys
