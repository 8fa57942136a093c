// A stand-in for the fade library in the whole-program tests: it exports the
// library's two functions and writes down every call it gets.
#pragma once

#include <cstddef>

namespace kestravon_test {

struct FadeCall {
    int ordinal;       // 49 for the constructor, 50 for the destructor
    const void* self;  // the IFADE's address
    int flags;         // the destructor's flags; 0 for the constructor
};

constexpr std::size_t kMaxFadeCalls = 16;

// The first kMaxFadeCalls calls in this process, oldest first, and the count
// of them all. Safe to read from static destructors: the record has no
// destructor of its own.
const FadeCall* FadeCalls();
std::size_t FadeCallCount();

}  // namespace kestravon_test
