// The SDL backend's Wayland part; see wayland.h.
#include "wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdlib>

namespace layer::wayland {

bool Session() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name;
}

std::string DisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name ? "WAYLAND_DISPLAY=\"" + std::string(name) + "\"" : "WAYLAND_DISPLAY unset";
}

bool ConnectionLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    return wl_display_get_error(info.info.wl.display) != 0;
}

}  // namespace layer::wayland
