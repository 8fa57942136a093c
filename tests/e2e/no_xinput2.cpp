// Preloaded into the game by the keyboard tests: libXi's version query answers
// as on a server without XInput 2, so the game's key state takes the path of
// such a server. Xvfb's XInput cannot be switched off.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

extern "C" Status XIQueryVersion(Display*, int*, int*) { return BadRequest; }
