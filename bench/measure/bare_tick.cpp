// The least a tick can cost, for scripts/measure.sh to compare the game's
// screens with: an SDL window of the game's size with its window surface,
// shown as the game shows its own; every 10 ms, to an absolute deadline, the
// events are waited for and taken, and the keymap is read once from the X
// server, as a game that polls the keyboard does. Nothing is drawn. With
// SDL_VIDEODRIVER=wayland the window, which has no surface there, is mapped by
// one frame through a renderer, as the game's is, and the key state read is
// SDL's.
//
//   bare_tick [wait]
//
// With "wait", the wait alone: no keymap read. Runs until SIGTERM or SIGINT,
// then ends with 0; 2 when it cannot start.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

namespace {

// The game's window: its outer size, which is the client area without a window manager.
constexpr int kWidth = 1035;
constexpr int kHeight = 615;
constexpr std::uint64_t kTickMs = 10;

}  // namespace

int main(int argc, char** argv) {
    const bool readKeymap = !(argc == 2 && std::strcmp(argv[1], "wait") == 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("bare tick", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return 2;
    Display* display = info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
    SDL_ShowWindow(window);
    if (!SDL_GetWindowSurface(window)) {
        SDL_Renderer* renderer = display ? nullptr : SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return 2;
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }

    std::uint64_t deadline = SDL_GetTicks64() + kTickMs;
    for (;;) {
        for (std::uint64_t now = SDL_GetTicks64(); now < deadline; now = SDL_GetTicks64()) {
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now))) continue;
            if (event.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
        }
        deadline += kTickMs;
        const std::uint64_t now = SDL_GetTicks64();
        if (deadline <= now) deadline = now + kTickMs;
        if (readKeymap && display) {
            char keys[32];
            XQueryKeymap(display, keys);
        } else if (readKeymap) {
            SDL_PumpEvents();
            SDL_GetKeyboardState(nullptr);
        }
    }
}
