// The tables code page 932 is decoded by (cp932.cpp), and their one source:
// glibc iconv's "CP932" read at first use (iconv/cp932_tables.cpp), or, where
// the C library has no such converter, a copy of the same tables that the build
// made from glibc iconv (the web backend's cp932_table_gen.cpp).
#pragma once

#include "cp932.h"

namespace layer {

inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr int kTrailSlots = 0x100 - kFirstTrail;

inline bool InTrailRange(unsigned byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

struct Cp932Tables {
    // Each byte's character alone, kNoCharacter for a lead byte or none.
    char32_t single[256] = {};
    bool lead[256] = {};
    // Indexed by lead byte - 0x80 and trail byte - kFirstTrail; kNoCharacter
    // for an unassigned pair or a trail byte outside the trail range.
    char32_t pairs[128][kTrailSlots] = {};
};

// Fills tables; false, leaving them as they are, without a source.
bool ReadCp932Tables(Cp932Tables& tables);

}  // namespace layer
