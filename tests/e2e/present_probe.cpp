// A shim preloaded into the game where no X server sees its window (SDL's dummy
// video driver, whose one present is the window surface's update): notes when
// the window first shows a title frame and the end screen, and how many
// presents the run made.
//
// With PRESENT_PROBE_LOG naming a file, it appends to it:
//   title NS                  the first present showing a title frame
//   end NS                    the first present showing the end screen
//   presents COUNT FIRST LAST at exit: the number of presents, the times of the first and last
// Times are CLOCK_REALTIME nanoseconds, comparable with `date +%s%N`. A frame is
// known by pixels that only it has: a title frame by the bar stub's orange and
// the input box's white, the end screen by black at those places and in the
// middle of the picture. The game's own calls reach SDL unchanged.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::uint32_t kOrange = 0xFF7F27;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

using UpdateRects = int (*)(SDL_Window*, const SDL_Rect*, int);
using GetSurface = SDL_Surface* (*)(SDL_Window*);

struct Probe {
    UpdateRects update = nullptr;
    GetSurface getSurface = nullptr;
    SDL_Surface* surface = nullptr;  // the last one handed to the game
    std::FILE* log = nullptr;
    bool sawTitle = false;
    bool sawEnd = false;
    long presents = 0;
    long long firstNs = 0;
    long long lastNs = 0;

    Probe() {
        update = reinterpret_cast<UpdateRects>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
        getSurface = reinterpret_cast<GetSurface>(dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
        if (const char* path = std::getenv("PRESENT_PROBE_LOG")) log = std::fopen(path, "a");
    }
    ~Probe() {
        if (!log) return;
        std::fprintf(log, "presents %ld %lld %lld\n", presents, firstNs, lastNs);
        std::fclose(log);
    }
};

Probe probe;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

void Note(const char* what, long long ns) {
    if (!probe.log) return;
    std::fprintf(probe.log, "%s %lld\n", what, ns);
    std::fflush(probe.log);
}

void Look(const SDL_Surface* surface, long long ns) {
    if (!surface || !surface->pixels || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
        surface->w <= 500 || surface->h <= 380) {
        return;
    }
    const std::uint32_t bar = PixelAt(surface, 63, 380);
    const std::uint32_t box = PixelAt(surface, 100, 300);
    if (!probe.sawTitle && bar == kOrange && box == kWhite) {
        probe.sawTitle = true;
        Note("title", ns);
    }
    if (probe.sawTitle && !probe.sawEnd && bar == kBlack && box == kBlack &&
        PixelAt(surface, 500, 300) == kBlack) {
        probe.sawEnd = true;
        Note("end", ns);
    }
}

}  // namespace

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    probe.surface = probe.getSurface ? probe.getSurface(window) : nullptr;
    return probe.surface;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    const int result = probe.update ? probe.update(window, rects, count) : -1;
    const long long ns = NowNs();
    if (probe.presents++ == 0) probe.firstNs = ns;
    probe.lastNs = ns;
    Look(probe.surface, ns);
    return result;
}
