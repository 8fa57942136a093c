// The keys that count as each letter and digit, from keymaps drawn as the rows of
// a keyboard: one group, two with either active, Dvorak, a group of another
// script, a group with only some Latin letters.
#include "keymap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using layer::keymap::Keyboard;

// The keycode of each row's first key on the evdev model: the digits row, then
// the letter rows from the top one down; the keys of a row follow it in order.
constexpr int kRowStarts[] = {10, 24, 38, 52};
// A letter of another script at level one, and its capital.
constexpr std::uint32_t kOtherScript = 0x6c5;
constexpr std::uint32_t kOtherScriptCapital = 0x6e5;

// The us layout's keys of the letters and digits on the evdev model.
constexpr std::pair<char, std::uint8_t> kUsKeycodes[] = {
    {'A', 38}, {'B', 56}, {'C', 54}, {'D', 40}, {'E', 26}, {'F', 41}, {'G', 42}, {'H', 43}, {'I', 31},
    {'J', 44}, {'K', 45}, {'L', 46}, {'M', 58}, {'N', 57}, {'O', 32}, {'P', 33}, {'Q', 24}, {'R', 27},
    {'S', 39}, {'T', 28}, {'U', 30}, {'V', 55}, {'W', 25}, {'X', 53}, {'Y', 29}, {'Z', 52}, {'0', 19},
    {'1', 10}, {'2', 11}, {'3', 12}, {'4', 13}, {'5', 14}, {'6', 15}, {'7', 16}, {'8', 17}, {'9', 18},
};
// The space bar, which every group here has.
constexpr int kSpaceKeycode = 65;

std::size_t PlaceOf(int virtualKey) {
    return static_cast<std::size_t>(layer::keys::Find(virtualKey) - layer::keys::kKeys.data());
}

struct Group {
    // The level-one symbol of each key, row by row: a letter gives its capital
    // at level two; '*' is a letter of another script.
    std::array<const char*, 4> rows;
    // Level two of the digits row where it is not what level one gives.
    const char* digitsShifted = nullptr;
};

const Group kUs{{"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"}};
// '*' also stands in for the accented letters and dead keys.
const Group kFrench{{"&*\"'(-*_**)=", "azertyuiop**", "qsdfghjklm*", "wxcvbn,;:!"}, "1234567890*+"};
const Group kGerman{{"1234567890**", "qwertzuiop*+", "asdfghjkl**", "yxcvbnm,.-"}};
const Group kDvorak{{"1234567890[]", "',.pyfgcrl/=", "aoeuidhtns-", ";qjkxbmwvz"}};
const Group kRussian{{"1234567890-=", "************", "***********", "*********."}};
// No Q, whose us key has a letter of another script; no Z, whose us key has Y.
const Group kSomeLatin{{"1234567890-=", "*wert*uiop[]", "asdfghjkl;'", "yxcvbnm,./"}};

std::vector<std::uint32_t> Levels(char c) {
    if (c == '*') return {kOtherScript, kOtherScriptCapital};
    if (c >= 'a' && c <= 'z') return {static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(c - 'a' + 'A')};
    return {static_cast<std::uint32_t>(c)};
}

Keyboard Make(const std::vector<Group>& groups, int active) {
    Keyboard keyboard;
    keyboard.group = active;
    for (const auto& [character, code] : kUsKeycodes) keyboard.usKeycodes[PlaceOf(character)] = code;
    for (const Group& group : groups) {
        for (int row = 0; row < 4; ++row) {
            const std::string symbols = group.rows[static_cast<std::size_t>(row)];
            for (std::size_t i = 0; i < symbols.size(); ++i) {
                std::vector<std::uint32_t> levels = Levels(symbols[i]);
                if (row == 0 && group.digitsShifted) levels = {levels[0], Levels(group.digitsShifted[i])[0]};
                keyboard.keys[static_cast<std::size_t>(kRowStarts[row]) + i].push_back(levels);
            }
        }
        keyboard.keys[kSpaceKeycode].push_back({0x20});
    }
    return keyboard;
}

std::vector<int> Codes(const layer::keymap::KeySet& keys) {
    std::vector<int> codes;
    for (int code = 0; code < layer::keymap::kKeycodes; ++code) {
        if ((keys[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1) codes.push_back(code);
    }
    return codes;
}

struct Expected {
    char character;
    std::vector<int> keycodes;
};

struct Case {
    const char* name;
    Keyboard keyboard;
    std::vector<Expected> expected;
};

TEST(Keymap, EachCharacterComesFromTheKeysTheActiveGroupLabelsSo) {
    Keyboard wrapped = Make({kUs, kRussian}, 1);
    // A key with one group takes it whichever group is active.
    wrapped.keys[97] = {{'x', 'X'}};
    const Case cases[] = {
        {"us", Make({kUs}, 0),
         {{'T', {28}}, {'O', {32}}, {'M', {58}}, {'B', {56}}, {'L', {46}}, {'Q', {24}}, {'A', {38}}, {'1', {10}},
          {'0', {19}}}},
        {"fr", Make({kFrench}, 0),
         {{'T', {28}}, {'O', {32}}, {'M', {47}}, {'B', {56}}, {'L', {46}}, {'A', {24}}, {'Q', {38}}, {'W', {52}},
          {'Z', {25}}, {'1', {10}}, {'0', {19}}}},
        {"de", Make({kGerman}, 0), {{'T', {28}}, {'M', {58}}, {'Z', {29}}, {'Y', {52}}, {'0', {19}}}},
        {"dvorak", Make({kDvorak}, 0),
         {{'T', {45}}, {'O', {39}}, {'M', {58}}, {'B', {57}}, {'L', {33}}, {'Y', {28}}, {'Q', {53}}, {'1', {10}}}},
        {"us,fr with us active", Make({kUs, kFrench}, 0), {{'M', {58}}, {'A', {38}}, {'Q', {24}}}},
        {"us,fr with fr active", Make({kUs, kFrench}, 1),
         {{'M', {47}}, {'A', {24}}, {'Q', {38}}, {'1', {10}}}},
        {"fr,us with fr active", Make({kFrench, kUs}, 0), {{'M', {47}}, {'A', {24}}}},
        {"fr,us with us active", Make({kFrench, kUs}, 1), {{'M', {58}}, {'A', {38}}}},
        {"us,dvorak with dvorak active", Make({kUs, kDvorak}, 1),
         {{'T', {45}}, {'O', {39}}, {'M', {58}}, {'B', {57}}, {'L', {33}}}},
        {"ru, from the us keys", Make({kRussian}, 0),
         {{'T', {28}}, {'O', {32}}, {'M', {58}}, {'B', {56}}, {'L', {46}}, {'Q', {24}}, {'A', {38}}, {'1', {10}}}},
        {"us,ru with ru active", Make({kUs, kRussian}, 1), {{'T', {28}}, {'M', {58}}, {'Z', {52}}}},
        {"ru,us with ru active", Make({kRussian, kUs}, 0), {{'T', {28}}, {'M', {58}}}},
        {"some Latin letters", Make({kSomeLatin}, 0),
         {{'Q', {24}}, {'Y', {52}}, {'Z', {}}, {'T', {28}}, {'W', {25}}}},
        {"a key with fewer groups", wrapped, {{'X', {97}}, {'T', {28}}}},
    };
    for (const Case& c : cases) {
        const layer::keymap::Letters letters = layer::keymap::Map(c.keyboard);
        for (const Expected& e : c.expected) {
            EXPECT_EQ(Codes(layer::keymap::KeysOf(letters, *layer::keys::Find(e.character))), e.keycodes)
                << c.name << ": the keys of " << e.character;
        }
    }
}

TEST(Keymap, AKeyOfNoLetterCountsForNone) {
    // The us key of Y gives nothing on this group, and Y comes from another key.
    const layer::keymap::Letters letters = layer::keymap::Map(Make({kSomeLatin}, 0));
    for (const auto& keys : letters) EXPECT_FALSE((keys[29 / 8] >> (29 % 8)) & 1);
}

TEST(Keymap, DecidesTheLettersAndDigitsOnly) {
    for (const int key : {'A', 'T', 'Z', '0', '9'}) EXPECT_TRUE(layer::keymap::Mapped(*layer::keys::Find(key))) << key;
    for (const int key : {VK_SPACE, VK_F4}) EXPECT_FALSE(layer::keymap::Mapped(*layer::keys::Find(key))) << key;
    const layer::keymap::Letters letters = layer::keymap::Map(Make({kUs}, 0));
    EXPECT_EQ(Codes(layer::keymap::KeysOf(letters, *layer::keys::Find(VK_SPACE))), std::vector<int>{});
}

TEST(Keymap, AKeySetIsDownWhenOneOfItsKeysIs) {
    layer::keymap::KeySet keys{};
    keys[3] = 0x10;  // key 28
    keys[7] = 0x04;  // key 58
    layer::keymap::KeySet down{};
    EXPECT_FALSE(layer::keymap::AnyDown(keys, down));
    down[3] = 0xEF;  // every key from 24 to 31 but 28
    EXPECT_FALSE(layer::keymap::AnyDown(keys, down));
    down[7] = 0x04;
    EXPECT_TRUE(layer::keymap::AnyDown(keys, down));
}

}  // namespace
