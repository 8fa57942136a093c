// A program whose WinMain returns the number on its command line, for the
// process test; a static object says on standard output that it was destroyed.
#include "win32.h"

#include <unistd.h>

#include <cstdlib>

namespace {

struct SaysDestroyed {
    ~SaysDestroyed() {
        static const char kSaid[] = "destroyed\n";
        if (write(STDOUT_FILENO, kSaid, sizeof kSaid - 1) < 0) std::abort();
    }
} g_saysDestroyed;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) { return std::atoi(commandLine); }
