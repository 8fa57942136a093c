// The C library's atan2, sin and cos for the web build, correctly rounded, as
// glibc's on the desktop are for all but about one argument in a thousand:
// the corners of the game's rotated blits then land on the desktop's pixels,
// where the web C library's own functions are a unit in the last place off
// often enough to move a picture by a row.
//
// Each is worked out in the C library's 113-bit long double, in software, and
// rounded once to double. That costs microseconds a call, and the game turns
// the same corners frame after frame: each function keeps its last results in
// a small table by argument, and gives a remembered result for the same bits.
#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(sizeof(long double) == 16, "the web build's long double is binary128");

namespace layer {
namespace {

std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Results by the bits of their arguments, the last sixteen kept, a new one
// taking the place of the oldest.
class Remembered {
public:
    template <typename Work>
    double Get(double first, double second, Work work) {
        const std::uint64_t a = Bits(first), b = Bits(second);
        for (int i = 0; i < used_; ++i) {
            if (entries_[i].a == a && entries_[i].b == b) return entries_[i].result;
        }
        Entry& entry = entries_[next_];
        entry = {a, b, work()};
        next_ = (next_ + 1) % kSize;
        if (used_ < kSize) ++used_;
        return entry.result;
    }

private:
    static constexpr int kSize = 16;
    struct Entry {
        std::uint64_t a = 0, b = 0;
        double result = 0;
    };
    Entry entries_[kSize];
    int used_ = 0;
    int next_ = 0;
};

struct State {
    Remembered atan2, sin, cos;
};

State s;

}  // namespace
}  // namespace layer

extern "C" {

double atan2(double y, double x) {
    return layer::s.atan2.Get(y, x, [=] { return static_cast<double>(atan2l(y, x)); });
}

double sin(double x) {
    return layer::s.sin.Get(x, 0.0, [=] { return static_cast<double>(sinl(x)); });
}

double cos(double x) {
    return layer::s.cos.Get(x, 0.0, [=] { return static_cast<double>(cosl(x)); });
}

// What the compiler may call for a sin and a cos of the same argument.
void sincos(double x, double* s, double* c) {
    *s = sin(x);
    *c = cos(x);
}

}  // extern "C"
