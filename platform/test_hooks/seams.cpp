// The test seams' definitions; the real program leaves them null.
#include "seams.h"

namespace layer::seams {

void (*g_plgBlt)(const POINT* points) = nullptr;
void (*g_textOut)(const char* text, int count) = nullptr;

}  // namespace layer::seams
