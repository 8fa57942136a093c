// Code page 932 decoding, and titles as UTF-8: tables read once (cp932_tables.h), then plain look-ups.
#include "cp932.h"

#include "cp932_tables.h"

#include <cstring>

namespace layer {
namespace {

struct State {
    bool built = false;
    Cp932Tables tables;
};

State s;

// Without a source of tables only the ASCII range decodes.
void Build() {
    s.built = true;
    for (unsigned b = 0; b < 256; ++b) s.tables.single[b] = b < 0x80 ? b : kNoCharacter;
    ReadCp932Tables(s.tables);
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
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
    if (!s.built) Build();
    const unsigned first = bytes[0];
    if (!s.tables.lead[first]) return {s.tables.single[first], 1};
    if (count < 2 || !InTrailRange(bytes[1])) return {kNoCharacter, 1};
    return {s.tables.pairs[first - 0x80][bytes[1] - kFirstTrail], 2};
}

std::string Utf8FromCp932(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = std::strlen(text);
    std::string out;
    while (left > 0) {
        const Cp932Char c = DecodeCp932(bytes, left);
        if (c.code == kNoCharacter) break;
        AppendUtf8(out, c.code);
        bytes += c.length;
        left -= static_cast<std::size_t>(c.length);
    }
    return out;
}

}  // namespace layer
