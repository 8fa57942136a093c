// Writes code page 932's decoding tables as this machine's glibc iconv gives
// them, for the tables built into the desktop program and the page; built and
// run on the build machine, so that both decode alike and need no conversion
// module where they run.
//
//   cp932_table_gen source FILE      a C++ file that defines kCp932Tables as them
//   cp932_table_gen characters FILE  the code points the code page encodes, one a
//                                    line in hexadecimal, for the font subsetter
#include "cp932_tables.h"

#include <cstdio>
#include <cstring>
#include <set>

using namespace layer;

namespace {

Cp932Tables g_tables;

// What goes before the item at index of a list that has perLine items a line.
const char* Separator(unsigned index, unsigned perLine) {
    if (index == 0) return "\n    ";
    return index % perLine ? ", " : ",\n    ";
}

void WriteSource() {
    std::printf("// Made by platform/text/iconv/cp932_table_gen.cpp from glibc iconv's CP932.\n");
    std::printf("#include \"cp932_tables.h\"\n\nnamespace layer {\n\n");
    std::printf("const Cp932Tables kCp932Tables = {\n    {");
    for (unsigned b = 0; b < 256; ++b) std::printf("%s0x%X", Separator(b, 16), unsigned(g_tables.single[b]));
    std::printf("},\n    {");
    for (unsigned b = 0; b < 256; ++b) std::printf("%s%s", Separator(b, 16), g_tables.lead[b] ? "true" : "false");
    std::printf("},\n    {");
    for (unsigned lead = 0; lead < 128; ++lead) {
        std::printf("%s{", lead ? ",\n    " : "\n    ");
        for (unsigned t = 0; t < kTrailSlots; ++t) std::printf("%s0x%X", Separator(t, 16), unsigned(g_tables.pairs[lead][t]));
        std::printf("}");
    }
    std::printf("}};\n\n}  // namespace layer\n");
}

void WriteCharacters() {
    std::set<char32_t> codes;
    for (unsigned b = 0; b < 256; ++b) codes.insert(g_tables.single[b]);
    for (const auto& row : g_tables.pairs) codes.insert(std::begin(row), std::end(row));
    codes.erase(kNoCharacter);
    codes.erase(0);
    for (const char32_t code : codes) std::printf("%X\n", unsigned(code));
}

}  // namespace

int main(int argc, char** argv) {
    const bool source = argc == 3 && std::strcmp(argv[1], "source") == 0;
    const bool characters = argc == 3 && std::strcmp(argv[1], "characters") == 0;
    if (!source && !characters) {
        std::fprintf(stderr, "usage: cp932_table_gen source|characters FILE\n");
        return 2;
    }
    if (!ReadCp932Tables(g_tables)) {
        std::fprintf(stderr, "cp932_table_gen: this C library's iconv has no CP932\n");
        return 1;
    }
    if (!std::freopen(argv[2], "w", stdout)) {
        std::perror(argv[2]);
        return 1;
    }
    if (source) {
        WriteSource();
    } else {
        WriteCharacters();
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
