// Notices to the player on standard error.
#include "notice.h"

#include <cerrno>
#include <cstdio>

namespace layer {

void TellPlayer(const std::string& what) {
    const std::string line = std::string(program_invocation_short_name) + ": " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace layer
