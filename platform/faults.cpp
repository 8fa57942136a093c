// Fault switches and test seams: what tests steer inside the layer.
#include "faults.h"
#include "seams.h"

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

namespace layer::seams {

void (*g_plgBlt)(const POINT* points) = nullptr;

}  // namespace layer::seams
