// Keyboard: the asynchronous key state.
//
// Implements GetAsyncKeyState: the most significant bit of the result is set
// while the key is down, whatever window has the focus on X11 and while the
// window has it on other video drivers (backend.h). The "pressed since the
// last call" bit is never set. Codes outside 0 to 255 read as up.
#include "backend.h"

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return layer::backend::KeyDown(virtualKey) ? static_cast<SHORT>(0x8000) : SHORT{0};
}
