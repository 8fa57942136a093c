// Key press polling: one asynchronous key-state read and one table entry per poll.
#include "keys.h"

#include "win32.h"

std::uint8_t g_keyReleased[256];

bool CheckKey(int virtualKey, std::uint8_t held) {
    const bool down = GetAsyncKeyState(virtualKey) < 0;
    if (virtualKey < 0 || virtualKey > 255) return false;
    std::uint8_t& released = g_keyReleased[virtualKey];
    if (!down) {
        released = 1;
        return false;
    }
    if (held) return true;
    if (!released) return false;
    released = 0;
    return true;
}
