// Code page 932's decoding tables (text/cp932_tables.h) read from glibc iconv's "CP932".
#include "cp932_tables.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace layer {
namespace {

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

}  // namespace

bool ReadCp932Tables(Cp932Tables& tables) {
    const iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        char32_t code = kNoCharacter;
        const Outcome outcome = Convert(cd, &byte, 1, code);
        tables.single[b] = outcome == Outcome::Character ? code : kNoCharacter;
        tables.lead[b] = outcome == Outcome::Incomplete && b >= 0x80;
        if (!tables.lead[b]) continue;
        for (int t = 0; t < kTrailSlots; ++t) {
            const unsigned char pair[2] = {byte, static_cast<unsigned char>(kFirstTrail + t)};
            char32_t& slot = tables.pairs[b - 0x80][t];
            if (!InTrailRange(pair[1]) || Convert(cd, pair, 2, slot) != Outcome::Character) slot = kNoCharacter;
        }
    }
    iconv_close(cd);
    return true;
}

}  // namespace layer
