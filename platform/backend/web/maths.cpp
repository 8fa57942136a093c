// The C library's atan2, sin and cos for the web build, correctly rounded, as
// glibc's on the desktop are for all but about one argument in a thousand:
// the corners of the game's rotated blits then land on the desktop's pixels,
// where the web C library's own functions are a unit in the last place off
// often enough to move a picture by a row.
//
// Each is worked out in the C library's 113-bit long double and rounded once
// to double.
#include <cmath>

static_assert(sizeof(long double) == 16, "the web build's long double is binary128");

extern "C" {

double atan2(double y, double x) { return static_cast<double>(atan2l(y, x)); }

double sin(double x) { return static_cast<double>(sinl(x)); }

double cos(double x) { return static_cast<double>(cosl(x)); }

// What the compiler may call for a sin and a cos of the same argument.
void sincos(double x, double* s, double* c) {
    *s = sin(x);
    *c = cos(x);
}

}  // extern "C"
