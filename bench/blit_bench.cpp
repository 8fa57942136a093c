// Benchmarks of PlgBlt on its own: a back buffer's worth of pixels moved, turned
// and masked, beside one plain memcpy of the same bytes.
#include "canvas.h"
#include "pixels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1035;
constexpr int kHeight = 615;
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 4;

// A back buffer's worth of patterned pixels, or a monochrome mask.
struct Surface : kestravon_test::Canvas {
    explicit Surface(int bitsPerPixel = 32) : Canvas(kWidth, kHeight, 0, bitsPerPixel) {
        const layer::PixelView v = View();
        for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
            v.pixels[i] = bitsPerPixel == 1 ? (i % 3 ? 0xFFFFFFu : 0u) : static_cast<std::uint32_t>(i * 2654435761u);
        }
    }
};

// The game's background blit at angle 0, and at 90 as the game's geometry turns it.
constexpr POINT kMoved[3] = {{0, 0}, {kWidth, 0}, {0, kHeight}};
constexpr POINT kTurned[3] = {{827, -208}, {822, 826}, {212, -211}};

void PlgBltMoved(benchmark::State& state) {
    Surface from, to;
    for (auto _ : state) PlgBlt(to.dc, kMoved, from.dc, 0, 0, kWidth, kHeight, nullptr, 0, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(PlgBltMoved);

void PlgBltTurned(benchmark::State& state) {
    Surface from, to;
    for (auto _ : state) PlgBlt(to.dc, kTurned, from.dc, 0, 0, kWidth, kHeight, nullptr, 0, 0);
}
BENCHMARK(PlgBltTurned);

void PlgBltMovedMasked(benchmark::State& state) {
    Surface from, to, mask(1);
    for (auto _ : state) PlgBlt(to.dc, kMoved, from.dc, 0, 0, kWidth, kHeight, mask.bitmap, 0, 0);
}
BENCHMARK(PlgBltMovedMasked);

void OneMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kBytes, 0x5A), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(OneMemcpy);

}  // namespace
