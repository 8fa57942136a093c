// The client area's pixels onto the screen; see sdl_screen.h.
//
// The surface is presented with framebuffer acceleration off (on X11, pixels
// through shared memory instead of software OpenGL). The renderer's texture
// is the window's device size, never scaled, each flush a whole frame. A
// surface that is not XRGB8888, the texture, and the deep image (10 bits a
// channel) are converted at each flush from a staging buffer. A flush sends
// only the part it is given; a covered part the X server kept no copy of is
// sent again from the surface when it is uncovered, rectangle by rectangle as
// X reports them.
//
// Limits: an X display that cannot show the pictures faithfully (8-bit colour
// or a palette) has no way; the process then ends.
#include "sdl_screen.h"

#include "blocks.h"
#include "sdl_window.h"
#include "x11.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layer::sdl {
namespace {

struct State {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool deep = false;                   // whether the window is presented through x11_deep.cpp's image
    std::vector<std::uint32_t> staging;  // used when the surface is not XRGB8888, and for the texture and image
    int deviceWidth = 0;                 // the client area, in device pixels
    int deviceHeight = 0;
};

State s;

std::size_t Area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

// The texture and its staging pixels for the renderer's output size.
void MakeTexture() {
    if (s.texture) SDL_DestroyTexture(s.texture);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    s.texture = width > 0 && height > 0 ? SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888,
                                                            SDL_TEXTUREACCESS_STREAMING, width, height)
                                        : nullptr;
    s.deviceWidth = s.texture ? width : 0;
    s.deviceHeight = s.texture ? height : 0;
    s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
}

// The client area in device pixels, XRGB8888: the surface's own, or the
// staging buffer that is converted from.
PixelView DevicePixels() {
    if (!s.staging.empty()) return {s.staging.data(), s.deviceWidth, s.deviceHeight, s.deviceWidth};
    if (!s.surface) return {};
    return {static_cast<std::uint32_t*>(s.surface->pixels), s.deviceWidth, s.deviceHeight, s.surface->pitch / 4};
}

// Whether the window has pixels that reach the screen.
bool Showing() { return s.surface || s.deep || s.texture; }

// Puts that part of the device pixels on the screen. A renderer presents
// whole frames: all of the texture goes, as it is, and only while it is the
// drawable's size; once SDL has given the drawable a new size (the surface
// entered an output of another scale), nothing goes until the size-change
// event has made the pixels for it.
void PresentDevice(const Box& box) {
    if (s.deep) {
        x11::PresentDeep(box);
        return;
    }
    if (s.renderer) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(s.renderer, &width, &height);
        if (width != s.deviceWidth || height != s.deviceHeight) return;
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        SDL_RenderPresent(s.renderer);
        return;
    }
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    SDL_UpdateWindowSurfaceRects(Window(), &rect, 1);
}

}  // namespace

bool FindWay() {
    if (s.renderer || SDL_GetWindowSurface(Window())) return true;
    s.renderer = SDL_CreateRenderer(Window(), -1, 0);
    return s.renderer != nullptr;
}

std::string StartScreen() {
    if (SDL_GetWindowPixelFormat(Window()) == SDL_PIXELFORMAT_UNKNOWN) {
        std::string visualText;
        s.deep = x11::TakeDeepVisual(visualText);
        if (!s.deep && x11::Attached()) {
            return "the X display at " + x11::DisplayName() + " has " + visualText +
                   ", which cannot show the pictures faithfully";
        }
    }
    if (!s.deep && !FindWay()) {
        return std::string("SDL's ") + SDL_GetCurrentVideoDriver() +
               " video driver gives the window neither a surface nor a renderer (" + SDL_GetError() + ")";
    }
    return {};
}

void MakePixels() {
    int width = 0, height = 0;
    LimitSize(width, height);
    if (s.renderer) {
        MakeTexture();
    } else if (s.deep) {
        s.surface = nullptr;
        s.deviceWidth = width;
        s.deviceHeight = height;
        if (!x11::TakeDeepImage(s.deviceWidth, s.deviceHeight)) s.deviceWidth = s.deviceHeight = 0;
        s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
    } else {
        s.surface = SDL_GetWindowSurface(Window());
        s.deviceWidth = s.surface ? s.surface->w : 0;
        s.deviceHeight = s.surface ? s.surface->h : 0;
        const bool direct = s.surface && s.surface->format->format == SDL_PIXELFORMAT_RGB888;
        if (direct) {
            s.staging.clear();
        } else {
            s.staging.assign(Area(s.deviceWidth, s.deviceHeight), 0);
        }
    }
    blocks::Fit(Scale(), s.deviceWidth, s.deviceHeight);
}

PixelView Pixels() { return blocks::ClientPixels(DevicePixels()); }

void Present(const Box& box) {
    if (!Showing() || box.Empty()) return;
    const Box device = blocks::ToDevice(box);
    blocks::Enlarge(box, DevicePixels());
    if (s.deep) {
        x11::ConvertDeep(DevicePixels(), device);
    } else if (s.texture) {
        const SDL_Rect rect{device.left, device.top, device.right - device.left, device.bottom - device.top};
        SDL_UpdateTexture(s.texture, &rect,
                          s.staging.data() + static_cast<std::ptrdiff_t>(device.top) * s.deviceWidth + device.left,
                          s.deviceWidth * 4);
    } else if (!s.staging.empty()) {
        auto* to = static_cast<std::uint8_t*>(s.surface->pixels) +
                   static_cast<std::ptrdiff_t>(device.top) * s.surface->pitch +
                   device.left * s.surface->format->BytesPerPixel;
        SDL_ConvertPixels(device.right - device.left, device.bottom - device.top, SDL_PIXELFORMAT_RGB888,
                          s.staging.data() + static_cast<std::ptrdiff_t>(device.top) * s.deviceWidth + device.left,
                          s.deviceWidth * 4, s.surface->format->format, to, s.surface->pitch);
    }
    PresentDevice(device);
}

void ShowUncovered(const Box& area) {
    if (!Showing()) return;
    const Box box = Intersect(area, blocks::ClientArea());
    if (!box.Empty()) PresentDevice(blocks::ToDevice(box));
}

void StopScreen() {
    x11::StopDeep();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    s = State{};
    blocks::Fit(1, 0, 0);
}

}  // namespace layer::sdl
