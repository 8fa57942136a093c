// Soak: the whole game for many headless ticks, the code typed early and the end
// screen for the rest. Live objects and resident memory must stay flat once the
// first thousand ticks have warmed every cache.
//
// Usage: soak TICKS [ASSETS_DIR]. Prints the curve; exits 1 on any growth.
#include "headless.h"
#include "layer_hooks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWarmTicks = 1000;

struct State {
    int ticks = 0;
    int samples = 0;
    int objects = -1;
    long residentKiB = -1;
    int worstObjects = 0;
    long worstKiB = 0;
};

State s;

long ResidentKiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Sample(int tick) {
    const int objects = layer::testing::LiveObjects();
    const long kib = ResidentKiB();
    if (tick == kWarmTicks) {
        s.objects = objects;
        s.residentKiB = kib;
    }
    if (tick >= kWarmTicks) {
        s.worstObjects = std::max(s.worstObjects, objects);
        s.worstKiB = std::max(s.worstKiB, kib);
    }
    std::printf("tick %9d  live objects %3d  resident %7ld KiB\n", tick, objects, kib);
}

// Types TOMBLO and SPACE from tick 10 on, one key every four ticks.
void Script(int tick) {
    constexpr char kKeys[] = "TOMBLO ";
    const int i = tick - 10;
    if (i >= 0 && i < 28) {
        if (i % 4 == 0) layer::testing::PressKey(kKeys[i / 4]);
        if (i % 4 == 2) layer::testing::ReleaseAllKeys();
    }
    const int sampleEvery = std::max(s.ticks / 10, kWarmTicks);
    if (tick == kWarmTicks || tick % sampleEvery == 0 || tick == s.ticks) Sample(tick);
    if (tick > s.ticks) layer::testing::RequestClose();
}

void Verdict() {
    const bool flat = s.worstObjects == s.objects && s.worstKiB == s.residentKiB;
    std::printf("after tick %d: live objects %d, at most %d; resident %ld KiB, at most %ld KiB: %s\n",
                kWarmTicks, s.objects, s.worstObjects, s.residentKiB, s.worstKiB, flat ? "flat" : "GROWING");
    std::fflush(stdout);
    if (!flat) _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    s.ticks = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (s.ticks < kWarmTicks || (argc > 2 && chdir(argv[2]) != 0)) {
        std::fprintf(stderr, "usage: soak TICKS(>= %d) [ASSETS_DIR]\n", kWarmTicks);
        return 2;
    }
    // Printing and reading the memory figure once first keeps their own buffers
    // out of the curve.
    std::printf("soak: %d ticks, flat from tick %d on, resident %ld KiB\n", s.ticks, kWarmTicks, ResidentKiB());
    layer::testing::OnTick(Script);
    std::atexit(Verdict);
    layer::testing::RunProgram();
}
