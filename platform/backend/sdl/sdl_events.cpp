// SDL's events as the backend's; see sdl_events.h.
//
// Limits: on X11 an exposure's rectangles are X's own Expose events; elsewhere
// an exposure uncovers the whole client area. A lost Wayland compositor, which
// SDL reports only as a quit, ends the process through exits.h.
#include "sdl_events.h"

#include "blocks.h"
#include "exits.h"
#include "key_table.h"
#include "sdl_keyboard.h"
#include "sdl_screen.h"
#include "sdl_window.h"
#include "wayland.h"
#include "x11.h"

#include <SDL.h>

#include <cmath>

namespace layer::sdl {

using backend::Event;

namespace {

// A position in SDL's units as one in device pixels.
int Device(int position) { return static_cast<int>(std::floor(position * PointScale())); }

}  // namespace

bool Translate(const SDL_Event& e, Event& event) {
    switch (e.type) {
        case SDL_QUIT:
            if (wayland::ConnectionLost(Window())) {
                exits::EndDisplayLost("the Wayland compositor at " + wayland::DisplayName());
            }
            event = Event{Event::Kind::Close};
            return true;
        case SDL_SYSWMEVENT:
            if (x11::Destroyed(e.syswm.msg)) {
                event = Event{Event::Kind::Close};
                return true;
            }
            x11::NoteKeyboardEvent(e.syswm.msg);
            event = Event{Event::Kind::Uncovered};
            if (!x11::Uncovered(e.syswm.msg, event.area)) return false;
            event.area = blocks::FromDevice(event.area);
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    event = Event{Event::Kind::Close};
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    FitBorders();
                    // On X11 the Expose events themselves, taken above, say which parts.
                    if (x11::Attached()) return false;
                    event = Event{Event::Kind::Uncovered};
                    event.area = blocks::ClientArea();
                    return true;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    if (!FollowPointScale()) return false;
                    MakePixels();
                    event = Event{Event::Kind::Resized};
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    FollowPointScale();
                    MakePixels();
                    event = Event{Event::Kind::Resized};
                    return true;
                default:
                    return false;
            }
        case SDL_KEYMAPCHANGED:
            NoteKeymapChange();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const keys::Key* key = KeyOf(e.key.keysym.sym);
            if (!key) return false;
            event = Event{e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp};
            event.virtualKey = key->virtualKey;
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return true;
        }
        case SDL_MOUSEMOTION:
            event = Event{Event::Kind::MouseMove};
            event.x = blocks::FromDevice(Device(e.motion.x));
            event.y = blocks::FromDevice(Device(e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event = Event{e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::ButtonDown : Event::Kind::ButtonUp};
            event.x = blocks::FromDevice(Device(e.button.x));
            event.y = blocks::FromDevice(Device(e.button.y));
            event.button = e.button.button;
            event.clicks = e.button.clicks;
            return true;
        default:
            return false;
    }
}

}  // namespace layer::sdl
