// The key state from SDL's keyboard state and keymap; see sdl_keyboard.h.
//
// SDL names each key by a scancode, its place on a us keyboard, and its keymap
// gives the key code the active layout puts there at the first shift level:
// the small letter for a Latin letter key, whose code is the letter's as X's
// keysym is, or the character of another script. The keymap's rule (keymap.h)
// takes it as a keyboard of one group with the us places as the scancodes, so
// a Russian or Greek layout types the letters at their us places, and a French
// digit, which that layout gives only with Shift, is at its key too. SDL reads
// the keymap anew when the layout changes and says so with SDL_KEYMAPCHANGED,
// which the next poll may find still queued.
#include "sdl_keyboard.h"

#include "key_table.h"
#include "keymap.h"

#include <SDL.h>

namespace layer::sdl {
namespace {

// The scancode of a letter's or digit's key on a us keyboard. Scancodes are
// the USB keyboard page's usages: A to Z, then 1 to 9 and 0.
SDL_Scancode UsScancode(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + virtualKey - 'A');
    if (virtualKey == '0') return SDL_SCANCODE_0;
    return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + virtualKey - '1');
}

// SDL's key code of a key of the table: SDLK_a to SDLK_z, SDLK_0 to SDLK_9,
// SDLK_SPACE and SDLK_F4. It finds the keys other than letters and digits.
SDL_Keycode SdlKeyOf(const keys::Key& key) {
    if (key.virtualKey >= 'A' && key.virtualKey <= 'Z') return SDLK_a + (key.virtualKey - 'A');
    if (key.virtualKey >= '0' && key.virtualKey <= '9') return SDLK_0 + (key.virtualKey - '0');
    return key.virtualKey == VK_SPACE ? SDLK_SPACE : SDLK_F4;
}

struct State {
    bool stale = true;  // whether the keymap may have changed since it was read
    keymap::Letters letters{};
};

State s;

void Read() {
    s.stale = false;
    keymap::Keyboard keyboard;
    for (int code = 1; code < keymap::kKeycodes; ++code) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
        if (key != SDLK_UNKNOWN) keyboard.keys[static_cast<std::size_t>(code)] = {{static_cast<std::uint32_t>(key)}};
    }
    for (std::size_t place = 0; place < keys::kKeys.size(); ++place) {
        if (keymap::Mapped(keys::kKeys[place])) {
            keyboard.usKeycodes[place] = static_cast<std::uint8_t>(UsScancode(keys::kKeys[place].virtualKey));
        }
    }
    s.letters = keymap::Map(keyboard);
}

}  // namespace

const keys::Key* KeyOf(SDL_Keycode code) {
    for (const keys::Key& key : keys::kKeys) {
        if (SdlKeyOf(key) == code) return &key;
    }
    return nullptr;
}

void NoteKeymapChange() { s.stale = true; }

bool KeyDown(const keys::Key& key) {
    SDL_PumpEvents();
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    if (!state) return false;
    if (!keymap::Mapped(key)) return state[SDL_GetScancodeFromKey(SdlKeyOf(key))] != 0;
    if (SDL_HasEvent(SDL_KEYMAPCHANGED)) s.stale = true;
    if (s.stale) Read();
    keymap::KeySet down{};
    for (int code = 1; code < keymap::kKeycodes; ++code) {
        if (state[code]) down[static_cast<std::size_t>(code / 8)] |= static_cast<std::uint8_t>(1u << (code % 8));
    }
    return keymap::AnyDown(keymap::KeysOf(s.letters, key), down);
}

}  // namespace layer::sdl
