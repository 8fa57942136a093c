// The fade component: a fade level that starts dark and is cleared on release.
#include "fade.h"

#include <new>

namespace {

// What the library keeps in an IFADE's storage.
struct Component {
    int level;
};
static_assert(sizeof(Component) <= sizeof(IFADE) && alignof(Component) <= alignof(IFADE));

}  // namespace

void FADE_BC_CALL IfadeConstruct(void* self) noexcept { new (self) Component{255}; }

// Every holder keeps its IFADE's storage, so there is nothing to free whatever
// flags ask.
void FADE_BC_CALL IfadeDestruct(void* self, int) noexcept { static_cast<Component*>(self)->level = 0; }
