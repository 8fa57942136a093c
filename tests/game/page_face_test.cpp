// The page's face holds every character the game draws: every text the
// window shows on the title steps and the end screen, in UTF-8 as the layer
// gives it to the backend, is in the list the page's face is cut to
// (platform/backend/web/page_characters.txt). The page's tests check that the
// face cut from that list has each of its characters.
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The characters of UTF-8 text, each as its UTF-8 bytes.
std::set<std::string> Characters(const std::string& text) {
    std::set<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
        characters.insert(text.substr(at, length));
        at += length;
    }
    return characters;
}

// Types the code a letter a tick, then SPACE; each text shown on the way is
// checked when the end screen has been drawn.
void PlayAndCheckTexts() {
    layer::testing::OnTick([](int tick) {
        static const char kKeys[] = "TOMBLO ";
        static std::vector<std::string> shown;
        static int given = 0;
        if (layer::testing::TextsShown() != given) {
            given = layer::testing::TextsShown();
            const std::vector<std::string>& texts = layer::testing::ShownTexts();
            shown.insert(shown.end(), texts.begin(), texts.end());
        }
        const int index = (tick - 3) / 2;
        if (tick < 3) return;
        if (tick % 2 == 0) {
            layer::testing::ReleaseAllKeys();
            return;
        }
        if (index < static_cast<int>(std::size(kKeys)) - 1) {
            layer::testing::PressKey(kKeys[index]);
            return;
        }
        std::ifstream file(KESTRAVON_PAGE_CHARACTERS);
        std::stringstream list;
        list << file.rdbuf();
        const std::set<std::string> kept = Characters(list.str());
        EXPECT_FALSE(kept.empty()) << KESTRAVON_PAGE_CHARACTERS << " could not be read";
        std::set<std::string> drawn, missing;
        for (const std::string& text : shown) {
            // The layer gives a byte it cannot decode as U+FFFD.
            EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "a text that does not decode: " << text;
            for (const std::string& character : Characters(text)) {
                drawn.insert(character);
                if (!kept.count(character)) missing.insert(character);
            }
        }
        std::string lacking;
        for (const std::string& character : missing) lacking += character;
        EXPECT_GT(drawn.size(), 60u) << "too few characters drawn: was the end screen reached?";
        EXPECT_TRUE(missing.empty()) << "the game draws characters that " << KESTRAVON_PAGE_CHARACTERS
                                     << " lacks, so the page's face does too: \"" << lacking << "\"";
        layer::testing::RequestClose();
    });
    ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
    layer::testing::RunProgram();
}

TEST(PageFace, HoldsEveryCharacterTheGameDraws) {
    EXPECT_EQ(kestravon_test::RunScenario(PlayAndCheckTexts), 0);
}

}  // namespace
