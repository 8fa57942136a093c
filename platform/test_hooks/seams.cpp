// The test seams' definitions; the real program leaves them null.
#include "seams.h"

namespace layer::seams {

void (*g_plgBlt)(const POINT* points) = nullptr;

}  // namespace layer::seams
