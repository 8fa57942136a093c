// SDL's events as the backend's (backend.h): what the layer takes of them, in
// the client area's pixels.
#pragma once

#include "backend.h"

union SDL_Event;

namespace layer::sdl {

// The backend's event for an SDL event, doing what the event asks of the
// window on the way (its borders, new pixels for a new size); false for one
// the layer does not take.
bool Translate(const SDL_Event& e, backend::Event& event);

}  // namespace layer::sdl
