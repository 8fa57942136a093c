// The layer's own exits, for a run that cannot go on because no display shows
// its window to a person. Any backend that shows a real window calls them.
#pragma once

#include <string>

namespace layer::exits {

// The platform always has a desktop, so WinMain has no result for these: the
// codes are sysexits' EX_UNAVAILABLE and EX_IOERR.
inline constexpr int kNoDisplay = 69;
inline constexpr int kDisplayLost = 74;

// At start-up no display could be reached, or the one reached cannot show the
// pictures faithfully: "program: no display to show the window on: why".
[[noreturn]] void EndWithoutDisplay(const std::string& why);

// The connection to the display was lost: "program: lost the connection to what".
[[noreturn]] void EndDisplayLost(const std::string& what);

}  // namespace layer::exits
