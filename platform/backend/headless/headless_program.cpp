// Runs the whole program inside a test process, as its start-up would.
#include "headless.h"
#include "process.h"

namespace layer::testing {

void RunProgram() {
    static char name[] = "kestravon";
    char* argv[] = {name, nullptr};
    StartProcess(1, argv);
}

}  // namespace layer::testing
