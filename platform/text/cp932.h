// Code page 932 decoding for the layer's text calls and window titles: the
// game's byte strings as Unicode.
//
// The decoding is glibc iconv's "CP932", as the build machine gives it, in
// tables built into the program (cp932_tables.h): a character costs two table
// reads and no allocation, and nothing is loaded at run time.
#pragma once

#include <cstddef>
#include <string>

namespace layer {

// Stands for bytes that encode no character; the text calls draw the font's
// default character for it. U+FFFF is a noncharacter, so no byte string of the
// code page decodes to it.
inline constexpr char32_t kNoCharacter = 0xFFFF;

struct Cp932Char {
    char32_t code;  // kNoCharacter for bytes that encode no character
    int length;     // bytes taken, 1 or 2
};

// Decodes the character that starts bytes; count is at least 1 and bounds what
// is read. A byte that is neither a character nor a lead byte, or a lead byte
// that ends the string, is taken alone as kNoCharacter. A lead byte followed by
// a byte of the trail range (0x40-0x7E, 0x80-0xFC) is taken with it as one
// character, kNoCharacter when the pair is unassigned; followed by any other
// byte it is taken alone as kNoCharacter and that byte starts the next character.
Cp932Char DecodeCp932(const unsigned char* bytes, std::size_t count);

// Appends a character, as decoded above, to out in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// A null-terminated code page 932 string as UTF-8, for window titles. It ends
// before the first bytes that encode no character, as iconv stops there.
std::string Utf8FromCp932(const char* text);

}  // namespace layer
