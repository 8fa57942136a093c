// Process start-up, for the program's entry and the tests' whole-program runs.
#pragma once

namespace layer {

// Calls WinMain as the platform's start-up does and ends the process with its
// result, after static destructors have run. Standard input, output and error
// are open from before anything else runs: on /dev/null when the parent left
// them closed.
[[noreturn]] void StartProcess(int argc, char** argv);

}  // namespace layer
