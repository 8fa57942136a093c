// A stand-in for the fade library that writes down every call it gets.
#include "fade.h"
#include "fade_recorder.h"

namespace {

// Plain data, so that it outlives every static destructor that may read it.
struct Record {
    kestravon_test::FadeCall calls[kestravon_test::kMaxFadeCalls];
    std::size_t count;
} g_record;

void Note(int ordinal, const void* self, int flags) {
    if (g_record.count < kestravon_test::kMaxFadeCalls) {
        g_record.calls[g_record.count] = {ordinal, self, flags};
    }
    ++g_record.count;
}

}  // namespace

void FADE_BC_CALL IfadeConstruct(void* self) noexcept { Note(49, self, 0); }
void FADE_BC_CALL IfadeDestruct(void* self, int flags) noexcept { Note(50, self, flags); }

namespace kestravon_test {

const FadeCall* FadeCalls() { return g_record.calls; }
std::size_t FadeCallCount() { return g_record.count; }

}  // namespace kestravon_test
