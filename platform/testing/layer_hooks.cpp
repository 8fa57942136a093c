// Test hooks of the whole layer; see layer_hooks.h.
#include "layer_hooks.h"

#include "changes.h"
#include "objects.h"
#include "seams.h"

namespace layer::testing {
namespace {

struct State {
    std::vector<std::array<POINT, 3>> plgBltPoints;
};

State s;

// The PlgBlt seam, set while points are recorded.
void RecordPlgBlt(const POINT* points) { s.plgBltPoints.push_back({points[0], points[1], points[2]}); }

}  // namespace

void TrackChanges(bool on) { changes::SetTracking(on); }

int LiveObjects() { return LiveObjectCount(); }

void RecordPlgBltPoints(bool on) {
    seams::g_plgBlt = on ? RecordPlgBlt : nullptr;
    s.plgBltPoints.clear();
}
const std::vector<std::array<POINT, 3>>& PlgBltPoints() { return s.plgBltPoints; }

void FailCall(Fault call, bool fail) { SetFault(call, fail); }

}  // namespace layer::testing
