// Code page 932 decoding: the game's texts, the code page's own mappings, bytes
// that encode nothing, and no read past the bytes it is given.
#include "cp932.h"

#include "guarded_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <string>
#include <string_view>

namespace {

using layer::DecodeCp932;
using layer::kNoCharacter;

using kestravon_test::GuardedBytes;

std::u32string Decode(std::string_view bytes) {
    const GuardedBytes guarded(bytes);
    std::u32string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const layer::Cp932Char c = DecodeCp932(guarded.data() + at, bytes.size() - at);
        EXPECT_TRUE(c.length == 1 || c.length == 2);
        at += static_cast<std::size_t>(c.length);
        out += c.code;
    }
    EXPECT_EQ(at, bytes.size()) << "no character runs past the end";
    return out;
}

TEST(Cp932, DecodesEveryByteStringWithinItsCount) {
    struct Case {
        std::string_view bytes;  // the count is the view's size
        std::u32string_view expected;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"VELDRAKE"sv, U"VELDRAKE"},
        // "ヴェルドレイク"
        {"\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N"sv, U"ヴェルドレイク"},
        // "実戦兵(階級軍曹以下)向け訓練プログラム"
        {"\x8e\xc0\x90\xed\x95\xba(\x8aK\x8b\x89\x8cR\x91\x82\x88\xc8\x89\xba)\x8c\xfc\x82\xaf\x8cP"
         "\x97\xfb\x83v\x83\x8d\x83O\x83\x89\x83\x80"sv,
         U"実戦兵(階級軍曹以下)向け訓練プログラム"},
        // "認証コードを入力せよ(TOMBLO)", 28 bytes
        {"\x94" "F\x8f\xd8\x83R\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82\xb9\x82\xe6(TOMBLO)"sv,
         U"認証コードを入力せよ(TOMBLO)"},
        // "16％Complete", 12 bytes
        {"16\x81\x93" "Complete"sv, U"16％Complete"},
        // "100％Complete", 13 bytes
        {"100\x81\x93" "Complete"sv, U"100％Complete"},
        // "＊", 2 bytes
        {"\x81\x96"sv, U"＊"},
        // "認証されました:SPACEで進む"
        {"\x94" "F\x8f\xd8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd:SPACE\x82\xc5\x90i\x82\xde"sv,
         U"認証されました:SPACEで進む"},
        // "※これは戦争ゲームです/"
        {"\x81\xa6\x82\xb1\x82\xea\x82\xcd\x90\xed\x91\x88\x83Q\x81[\x83\x80\x82\xc5\x82\xb7/"sv,
         U"※これは戦争ゲームです/"},
        // "とりあえずここまで", 18 bytes
        {"\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xb1\x82\xb1\x82\xdc\x82\xc5"sv, U"とりあえずここまで"},
        // "メイリオ"
        {"\x83\x81\x83" "C\x83\x8a\x83" "I"sv, U"メイリオ"},
        // Where the code page parts from plain Shift-JIS: "\~～∥－￠￡￢"
        {"\x5c\x7e\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca"sv, U"\\~～∥－￠￡￢"},
        // Half-width katakana "ｱﾟ", the NEC row "①", the IBM rows "ⅰ", the user-defined area.
        {"\xb1\xdf\x87\x40\xfa\x40\xf0\x40"sv, U"ｱﾟ①ⅰ\uE000"},
        {"A\0B"sv, U"A\0B"sv},
        // Single bytes that encode nothing are taken one at a time.
        {"\x80" "A\xa0\xfd\xfe\xff"sv, U"\xFFFF" "A\xFFFF\xFFFF\xFFFF\xFFFF"},
        // Lead bytes that end the string.
        {"\x81"sv, U"\xFFFF"},
        {"A\x83"sv, U"A\xFFFF"},
        {"\x81\x96\x81"sv, U"＊\xFFFF"},
        // A lead byte before a byte outside the trail range goes alone.
        {"\x81 A"sv, U"\xFFFF A"},
        {"\x81\x7f" "A"sv, U"\xFFFF\x7f" "A"},
        {"\x81\xfd"sv, U"\xFFFF\xFFFF"},
        // An unassigned pair is one character.
        {"\x85\x40" "A"sv, U"\xFFFF" "A"},
        {"\x81\xad" "A"sv, U"\xFFFF" "A"},
        {""sv, U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// Window titles go to the window system in UTF-8, up to the first bytes that
// encode no character.
TEST(Cp932, TitlesBecomeUtf8UpToTheFirstBytesThatEncodeNothing) {
    struct Case {
        const char* bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"KESTRAVON", "KESTRAVON"},
        {"", ""},
        // "Α°": two bytes each in UTF-8
        {"\x83\x9f\x81\x8b", "\xce\x91\xc2\xb0"},
        // "実戦": three bytes each
        {"\x8e\xc0\x90\xed", "\xe5\xae\x9f\xe6\x88\xa6"},
        // "16％", half-width "ｱ" and the user-defined area's first character
        {"16\x81\x93\xb1\xf0\x40", "16\xef\xbc\x85\xef\xbd\xb1\xee\x80\x80"},
        // A byte that encodes nothing, a lead byte that ends the string, an unassigned pair.
        {"AB\x80" "CD", "AB"},
        {"A\x81", "A"},
        {"A\x85\x40" "B", "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layer::Utf8FromCp932(c.bytes), c.expected) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// The decoder, on the tables built into the program, is this machine's glibc
// "CP932" converter: whatever that makes of any one- or two-byte sequence, the
// first character comes out the same, and a sequence it refuses from the first
// byte on gives kNoCharacter.
TEST(Cp932, AgreesWithIconvOnEverySequence) {
    const iconv_t cd = iconv_open("UTF-32LE", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // The characters iconv makes of the bytes before it stops, and whether it
    // took them all.
    const auto reference = [&](const unsigned char* bytes, std::size_t count, bool& whole) {
        char in[2];
        std::memcpy(in, bytes, count);
        unsigned char out[8];
        char* inAt = in;
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t inLeft = count;
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        whole = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
        std::u32string codes;
        for (std::size_t i = 0; i + 4 <= sizeof out - outLeft; i += 4) {
            codes += static_cast<char32_t>(out[i] | out[i + 1] << 8 | out[i + 2] << 16 | out[i + 3] << 24);
        }
        return codes;
    };
    int pairs = 0;
    for (int first = 0; first < 256; ++first) {
        for (int count = 1; count <= 2; ++count) {
            for (int second = 0; second < (count == 2 ? 256 : 1); ++second) {
                const unsigned char bytes[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
                bool whole = false;
                const std::u32string expected = reference(bytes, static_cast<std::size_t>(count), whole);
                const layer::Cp932Char c = DecodeCp932(bytes, static_cast<std::size_t>(count));
                const std::string where = ::testing::PrintToString(std::string(bytes, bytes + count));
                if (expected.empty()) {
                    EXPECT_EQ(c.code, kNoCharacter) << where;
                } else if (count == 2 && whole && expected.size() == 1) {
                    EXPECT_EQ(c.length, 2) << where;
                    EXPECT_EQ(c.code, expected[0]) << where;
                    ++pairs;
                } else {
                    EXPECT_EQ(c.length, 1) << where;
                    EXPECT_EQ(c.code, expected[0]) << where;
                }
            }
        }
    }
    iconv_close(cd);
    EXPECT_GT(pairs, 7000) << "the two-byte characters decode";
}

}  // namespace
