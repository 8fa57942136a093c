// The SDL backend's Wayland part: what SDL does not say when its video driver
// is Wayland. No Wayland type crosses this header.
#pragma once

#include <string>

struct SDL_Window;

namespace layer::wayland {

// Whether the process was told of a Wayland desktop: WAYLAND_DISPLAY is set.
bool Session();
// The compositor the process was told to use, quoted, as the messages that
// say what was tried show it: WAYLAND_DISPLAY="..." or WAYLAND_DISPLAY unset.
std::string DisplayName();
// Whether the window's connection to its compositor has failed, as it does
// when the compositor goes away; SDL then reports only a quit.
bool ConnectionLost(SDL_Window* window);

}  // namespace layer::wayland
