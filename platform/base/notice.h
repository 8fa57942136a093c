// Notices to the player: one line on standard error about something missing
// around the program, whether it runs without it or ends.
#pragma once

#include <string>

namespace layer {

// Called by the areas that find a font or a picture missing, and by the
// layer's exits; writes "program: what" and a newline in one write, ignoring
// failure (standard error may be closed).
void TellPlayer(const std::string& what);

}  // namespace layer
