// A shim preloaded into the game where no X server sees its window (SDL's dummy
// video driver, whose one present is the window surface's update): notes when
// the window first shows a title frame.
//
// With PRESENT_PROBE_LOG naming a file, it appends "title" to it after the
// first present whose pixels are a title frame, known by pixels that only it
// has: the bar stub's orange and the input box's white. The game's own calls
// reach SDL unchanged.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint32_t kOrange = 0xFF7F27;
constexpr std::uint32_t kWhite = 0xFFFFFF;

using UpdateRects = int (*)(SDL_Window*, const SDL_Rect*, int);
using GetSurface = SDL_Surface* (*)(SDL_Window*);

struct Probe {
    UpdateRects update = nullptr;
    GetSurface getSurface = nullptr;
    SDL_Surface* surface = nullptr;  // the last one handed to the game
    const char* log = nullptr;
    bool sawTitle = false;

    Probe() {
        update = reinterpret_cast<UpdateRects>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
        getSurface = reinterpret_cast<GetSurface>(dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
        log = std::getenv("PRESENT_PROBE_LOG");
    }
};

Probe probe;

std::uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

void Look(const SDL_Surface* surface) {
    if (probe.sawTitle || !probe.log || !surface || !surface->pixels ||
        surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->w <= 100 || surface->h <= 380) {
        return;
    }
    if (PixelAt(surface, 63, 380) != kOrange || PixelAt(surface, 100, 300) != kWhite) return;
    probe.sawTitle = true;
    if (std::FILE* file = std::fopen(probe.log, "a")) {
        std::fputs("title\n", file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    probe.surface = probe.getSurface ? probe.getSurface(window) : nullptr;
    return probe.surface;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    const int result = probe.update ? probe.update(window, rects, count) : -1;
    Look(probe.surface);
    return result;
}
