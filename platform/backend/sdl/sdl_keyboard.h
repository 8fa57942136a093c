// The SDL backend's keyboard where no X server answers for it (a Wayland
// window, or another video driver): SDL's key state, which follows the
// window's focus, with the letters and digits where SDL's keymap puts them.
#pragma once

#include <SDL_keycode.h>

namespace layer::keys {
struct Key;
}

namespace layer::sdl {

// The key of the table an SDL key code names, or null for one the layer does
// not know.
const keys::Key* KeyOf(SDL_Keycode code);
// Called for every SDL_KEYMAPCHANGED event taken: the keymap is read again
// before the next answer.
void NoteKeymapChange();
// Whether the key is down while the window has the keyboard focus.
bool KeyDown(const keys::Key& key);

}  // namespace layer::sdl
