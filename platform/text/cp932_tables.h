// The tables code page 932 is decoded by (cp932.cpp): built into the program,
// as the build machine's glibc iconv "CP932" gives them. At build time
// iconv/cp932_table_gen.cpp reads them with iconv/cp932_tables.cpp and writes
// them as the C++ source that defines kCp932Tables, the same on the desktop and
// in the page, so that no conversion module is needed where the game runs.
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

// The tables, built in.
extern const Cp932Tables kCp932Tables;

// Fills tables from this C library's iconv, for the table writer; false,
// leaving them as they are, where it has no "CP932".
bool ReadCp932Tables(Cp932Tables& tables);

}  // namespace layer
