// Code page 932 decoding, and titles as UTF-8: tables read once from iconv, then plain look-ups.
#include "cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace layer {
namespace {

constexpr unsigned kFirstTrail = 0x40;
constexpr int kTrailSlots = 0x100 - kFirstTrail;

bool InTrailRange(unsigned byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

struct State {
    bool built = false;
    char32_t single[256] = {};
    bool lead[256] = {};
    // Indexed by lead byte - 0x80 and trail byte - kFirstTrail.
    char32_t pairs[128][kTrailSlots] = {};
};

State s;

enum class Outcome { Character, Invalid, Incomplete };

// Converts exactly the given bytes to one code point.
Outcome Convert(iconv_t cd, const unsigned char* bytes, std::size_t count, char32_t& code) {
    char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8];
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = count;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    if (done == static_cast<std::size_t>(-1)) return errno == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
    if (inLeft != 0 || sizeof out - outLeft != 4) return Outcome::Invalid;
    code = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    return Outcome::Character;
}

void Build() {
    s.built = true;
    for (unsigned b = 0; b < 256; ++b) s.single[b] = b < 0x80 ? b : kNoCharacter;
    const iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        char32_t code = kNoCharacter;
        const Outcome outcome = Convert(cd, &byte, 1, code);
        s.single[b] = outcome == Outcome::Character ? code : kNoCharacter;
        s.lead[b] = outcome == Outcome::Incomplete && b >= 0x80;
        if (!s.lead[b]) continue;
        for (int t = 0; t < kTrailSlots; ++t) {
            const unsigned char pair[2] = {byte, static_cast<unsigned char>(kFirstTrail + t)};
            char32_t& slot = s.pairs[b - 0x80][t];
            if (!InTrailRange(pair[1]) || Convert(cd, pair, 2, slot) != Outcome::Character) {
                slot = kNoCharacter;
            }
        }
    }
    iconv_close(cd);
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
    if (!s.lead[first]) return {s.single[first], 1};
    if (count < 2 || !InTrailRange(bytes[1])) return {kNoCharacter, 1};
    return {s.pairs[first - 0x80][bytes[1] - kFirstTrail], 2};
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
