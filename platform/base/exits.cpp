// The layer's own exits: one line on standard error, then the exit code.
#include "exits.h"
#include "notice.h"

#include <cstdlib>

namespace layer::exits {
namespace {

// Ends the process with "program: reason" on standard error, after static
// destructors have run.
[[noreturn]] void End(int exitCode, const std::string& reason) {
    TellPlayer(reason);
    std::exit(exitCode);
}

}  // namespace

void EndWithoutDisplay(const std::string& why) { End(kNoDisplay, "no display to show the window on: " + why); }

void EndDisplayLost(const std::string& what) { End(kDisplayLost, "lost the connection to " + what); }

}  // namespace layer::exits
