// A shim preloaded into the game where its window has no surface of its own (a
// Wayland window): SDL makes no renderer for it either, as where no OpenGL
// driver is installed, so that the game's one way to show its frames fails.
#include <SDL.h>

extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window*, int, Uint32) {
    SDL_SetError("no renderer in this test");
    return nullptr;
}
