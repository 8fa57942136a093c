// Benchmarks of the game's frames and of their parts, run inside the whole game
// on the headless backend once its window, back buffer, surfaces and fonts exist.
//
// Usage: kestravon_bench [benchmark options]. The baseline is two plain copies of
// a back buffer's bytes, the least a frame does: one for the background, one for
// the present.
#include "app/main_window.h"
#include "app/surfaces.h"
#include "gfx/primitives.h"
#include "gfx/rotated_blit.h"
#include "headless.h"
#include "scenes/frame.h"
#include "scenes/title.h"
#include "layer_hooks.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The start tick and the first title frame have run by then, so every surface
// and font the frames use has been made once.
constexpr int kBenchTick = 3;

constexpr std::size_t kBackBufferBytes = std::size_t{kScreenWidth} * kScreenHeight * 4;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

struct FontText {
    int fontHeight;  // 0: keep the font made last
    int x;
    int y;
    const char* text;
    COLORREF colour;
};

// The fonts and texts of a title frame at step 3, in the order the frame draws
// them: the title, the two headings, the progress text, two marks and the
// letter M in the input box, and the footer.
constexpr FontText kStep3Texts[] = {
    {80, 0, 0, "VELDRAKE", kWhite},
    // "ヴェルドレイク"
    {45, 0, 60, "\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N", kWhite},
    // "実戦兵(階級軍曹以下)向け訓練プログラム"
    {0, 0, 95,
     "\x8e\xc0\x90\xed\x95\xba(\x8aK\x8b\x89\x8cR\x91\x82\x88\xc8\x89\xba)\x8c\xfc\x82\xaf\x8cP"
     "\x97\xfb\x83v\x83\x8d\x83O\x83\x89\x83\x80",
     kWhite},
    // "49％Complete"
    {0, 60, 320, "49\x81\x93" "Complete", kWhite},
    // "＊"
    {0, 65, 280, "\x81\x96", kBlack},
    {0, 95, 280, "\x81\x96", kBlack},
    {0, 125, 280, "M", kBlack},
    // "※これは戦争ゲームです/制作:KESTRAVON開発チーム(2026年)"
    {25, 0, 555,
     "\x81\xa6\x82\xb1\x82\xea\x82\xcd\x90\xed\x91\x88\x83Q\x81[\x83\x80\x82\xc5\x82\xb7/\x90\xa7"
     "\x8d\xec:KESTRAVON\x8aJ\x94\xad\x83`\x81[\x83\x80(2026\x94N)",
     kBlack},
};

// No key is down during the benchmarks, so a title frame keeps the step it is given.
void TitleFrameDrawn(benchmark::State& state) {
    g_accessStep = static_cast<int>(state.range(0));
    for (auto _ : state) SceneTitleFrame();
}
BENCHMARK(TitleFrameDrawn)->ArgName("step")->Arg(0)->Arg(3)->Arg(6);

void TitleFramePresented(benchmark::State& state) {
    g_accessStep = static_cast<int>(state.range(0));
    g_scene = SceneTitle;
    for (auto _ : state) RunFrame();
}
BENCHMARK(TitleFramePresented)->ArgName("step")->Arg(0)->Arg(3)->Arg(6);

// A title frame that differs from the one before it: the step goes back and
// forth between two, so every frame redraws the step's text, marks and bar.
void TitleFrameChanged(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    g_scene = SceneTitle;
    for (auto _ : state) {
        g_accessStep = g_accessStep == step ? step + 1 : step;
        RunFrame();
    }
}
BENCHMARK(TitleFrameChanged)->ArgName("step")->Arg(0)->Arg(3)->Arg(5);

void EndFramePresented(benchmark::State& state) {
    g_scene = SceneEnd;
    for (auto _ : state) RunFrame();
    g_scene = SceneTitle;
}
BENCHMARK(EndFramePresented);

// A new font made current and the one it replaces deleted.
void MakeFontCycle(benchmark::State& state) {
    for (auto _ : state) MakeFont(kFace, 45);
}
BENCHMARK(MakeFontCycle);

void Step3Texts(benchmark::State& state) {
    for (auto _ : state) {
        for (const FontText& t : kStep3Texts) {
            if (t.fontHeight) MakeFont(kFace, t.fontHeight);
            PutText(t.x, t.y, t.text, t.colour);
        }
    }
}
BENCHMARK(Step3Texts);

void BackgroundBlit(benchmark::State& state) {
    for (auto _ : state) {
        BlitRotated(g_backgroundSurface.dc, g_blitMask, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    }
}
BENCHMARK(BackgroundBlit);

void Present(benchmark::State& state) {
    for (auto _ : state) BitBlt(g_windowDc, 0, 0, kScreenWidth, kScreenHeight, g_backDc, 0, 0, SRCCOPY);
}
BENCHMARK(Present);

// Picture to buffer to window, as a frame moves its pixels.
void TwoMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> picture(kBackBufferBytes, 0x5A), buffer(kBackBufferBytes), window(kBackBufferBytes);
    for (auto _ : state) {
        std::memcpy(buffer.data(), picture.data(), kBackBufferBytes);
        std::memcpy(window.data(), buffer.data(), kBackBufferBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TwoMemcpy);

void RunBenchmarks(int tick) {
    if (tick != kBenchTick) return;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    layer::testing::RequestClose();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (chdir(KESTRAVON_ASSETS_DIR) != 0) return 2;
    layer::testing::OnTick(RunBenchmarks);
    layer::testing::RunProgram();
}
