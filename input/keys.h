// Key press polling: asks the platform's asynchronous key state about one key.
#pragma once

#include <cstdint>

// Per virtual key: 1 once a poll has seen the key up since its last counted press.
extern std::uint8_t g_keyReleased[256];

// Called by the title screen each tick. In held mode (held non-zero) true while
// the key is down; in edge mode true once per press, and only after an earlier
// poll has seen the key up. A code outside 0 to 255 reads as not pressed.
bool CheckKey(int virtualKey, std::uint8_t held);
