// Fault switches: the platform calls that tests make fail on purpose.
#include "faults.h"

namespace layer {
namespace {

struct State {
    bool failing[static_cast<int>(Fault::Count)] = {};
};

State s;

}  // namespace

bool Injected(Fault call) { return s.failing[static_cast<int>(call)]; }
void SetFault(Fault call, bool fail) { s.failing[static_cast<int>(call)] = fail; }

}  // namespace layer
