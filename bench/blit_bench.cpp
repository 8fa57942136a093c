// Benchmarks of PlgBlt on its own: a back buffer's worth of pixels moved, turned
// and masked, beside one plain memcpy of the same bytes.
#include "layer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1035;
constexpr int kHeight = 615;
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 4;

// A memory device context holding a bitmap of its own.
struct Surface {
    explicit Surface(int bitsPerPixel = 32) {
        layer::BitmapData data;
        data.width = kWidth;
        data.height = kHeight;
        data.bitsPerPixel = bitsPerPixel;
        data.pixels.resize(std::size_t{kWidth} * kHeight);
        for (std::size_t i = 0; i < data.pixels.size(); ++i) {
            data.pixels[i] = bitsPerPixel == 1 ? (i % 3 ? 0xFFFFFFu : 0u) : static_cast<std::uint32_t>(i * 2654435761u);
        }
        bitmap = layer::AddBitmap(std::move(data));
        dc = CreateCompatibleDC(nullptr);
        initial = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, initial);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ initial;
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
