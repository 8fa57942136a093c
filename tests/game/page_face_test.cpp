// The page's face holds every character the game draws: every text of the
// title steps and the end screen, decoded from code page 932 as glibc's iconv
// decodes it, is in the list the page's face is cut to
// (platform/backend/web/page_characters.txt). The page's tests check that the
// face cut from that list has each of its characters.
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

// text (code page 932) as UTF-8, or "" when iconv cannot decode it all.
std::string Utf8(const std::string& text) {
    iconv_t decoder = iconv_open("UTF-8", "CP932");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const bool whole = iconv(decoder, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(decoder);
    if (!whole) return "";
    out.resize(out.size() - outLeft);
    return out;
}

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

// Types the code a letter a tick, then SPACE; each text drawn on the way is
// checked when the end screen has been drawn.
void PlayAndCheckTexts() {
    layer::testing::RecordTexts();
    layer::testing::OnTick([](int tick) {
        static const char kKeys[] = "TOMBLO ";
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
        for (const std::string& text : layer::testing::Texts()) {
            const std::string utf8 = Utf8(text);
            EXPECT_FALSE(utf8.empty() && !text.empty()) << "a text that does not decode: " << text;
            for (const std::string& character : Characters(utf8)) {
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
