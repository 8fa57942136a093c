// The window's texts as the game's run gives them to the backend: what each
// title step and the end screen show, in reading order and UTF-8, given once
// each time they change and never while a screen rests.
#include "headless.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The title's texts around the ones of a step: the heading rows above it, the
// footer below.
Texts Title(const Texts& step) {
    Texts texts = {"VELDRAKE", "ヴェルドレイク", "実戦兵(階級軍曹以下)向け訓練プログラム"};
    texts.insert(texts.end(), step.begin(), step.end());
    texts.push_back("※これは戦争ゲームです/制作:KESTRAVON開発チーム(2026年)");
    return texts;
}

// Types the code a letter every 20 ticks, then SPACE, keeping each new set of
// texts the backend is given.
void PlayAndKeepTexts() {
    layer::testing::OnTick([](int tick) {
        static const char kKeys[] = "TOMBLO ";
        static std::vector<Texts> given;
        static int shown = 0;
        if (layer::testing::TextsShown() != shown) {
            shown = layer::testing::TextsShown();
            given.push_back(layer::testing::ShownTexts());
        }
        const int index = tick / 20 - 1;
        if (tick % 20 == 10) layer::testing::ReleaseAllKeys();
        if (tick % 20 != 0 || index < 0) return;
        if (index < static_cast<int>(sizeof kKeys) - 1) {
            layer::testing::PressKey(kKeys[index]);
            return;
        }
        const std::vector<Texts> want = {
            Title({"認証コードを入力せよ(TOMBLO)"}),
            Title({"T", "16％Complete"}),
            Title({"＊", "O", "33％Complete"}),
            Title({"＊", "＊", "M", "49％Complete"}),
            Title({"＊", "＊", "＊", "B", "66％Complete"}),
            Title({"＊", "＊", "＊", "＊", "L", "83％Complete"}),
            Title({"＊", "＊", "＊", "＊", "＊", "O", "100％Complete", "認証されました:SPACEで進む"}),
            {"とりあえずここまで"},
        };
        EXPECT_EQ(given, want);
        layer::testing::RequestClose();
    });
    ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
    layer::testing::RunProgram();
}

TEST(WindowTexts, AreGivenOnceForEachScreenTheGameShows) {
    EXPECT_EQ(kestravon_test::RunScenario(PlayAndKeepTexts), 0);
}

}  // namespace
