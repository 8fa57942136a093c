// Code page 932 decoding, and titles as UTF-8: look-ups in the built-in tables (cp932_tables.h).
#include "cp932.h"

#include "cp932_tables.h"

#include <cstring>

namespace layer {

// Does not check code: kNoCharacter would be written as three ordinary bytes, so callers test for
// it first.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+3042, for example, becomes E3 81 82.
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

Cp932Char DecodeCp932(const unsigned char* bytes, std::size_t count) {
    const Cp932Tables& t = kCp932Tables;
    const unsigned first = bytes[0];
    if (!t.lead[first]) return {t.single[first], 1};
    // The count test comes first, so bytes[1] is never read past the end.
    if (count < 2 || !InTrailRange(bytes[1])) return {kNoCharacter, 1};
    // Bytes 82 A0 read pairs[0x02][0x60]; the lead table must mark no byte below 0x80, or the row
    // index would wrap.
    return {t.pairs[first - 0x80][bytes[1] - kFirstTrail], 2};
}

std::string Utf8FromCp932(const char* text) {
    // Unsigned, so that bytes from 0x80 up don't become negative table indexes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = std::strlen(text);
    std::string out;
    while (left > 0) {
        const Cp932Char c = DecodeCp932(bytes, left);
        if (c.code == kNoCharacter) break;
        AppendUtf8(out, c.code);
        bytes += c.length;
        // A length of 2 needs two bytes left, so this unsigned count reaches 0 without wrapping.
        left -= static_cast<std::size_t>(c.length);
    }
    return out;
}

}  // namespace layer
