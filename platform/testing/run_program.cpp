// Runs the whole program inside a test process, as its start-up would; a file
// of its own, so that only tests that run the program need a WinMain.
#include "layer_hooks.h"
#include "process.h"

namespace layer::testing {

void RunProgram() {
    static char name[] = "kestravon";
    char* argv[] = {name, nullptr};
    StartProcess(1, argv);
}

}  // namespace layer::testing
