// The game's door to the platform on Windows: the platform's own SDK header.
#pragma once

// Spelled as the C++ runtime spells it, which defines it too.
#define NOMINMAX 1
#define WIN32_LEAN_AND_MEAN 1
#include <windows.h>
