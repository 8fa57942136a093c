// The fade component: a fade level that starts dark and is cleared on release.
#include "fade.h"

namespace {
int g_live;
}

FADEBASECOMPONENT::FADEBASECOMPONENT() : level_(0) { ++g_live; }
FADEBASECOMPONENT::~FADEBASECOMPONENT() { --g_live; }
int FADEBASECOMPONENT::Live() { return g_live; }

IFADE::IFADE() { level_ = 255; }
IFADE::~IFADE() { level_ = 0; }
