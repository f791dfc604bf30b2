// Text of the framework: 8-bit strings in code page 1252.
//
// Every file format, wire format and string rule of the framework counts one character as one
// byte ("Len" counts bytes, "Asc"/"Chr" are byte values, binary data travels as texts of one
// character per byte). So framework text is a std::string of 1252 bytes, and it becomes UTF-8
// only where it meets the host: file names, fonts, the terminal, window titles, the clipboard.
// The five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 ... U+009D and
// back so binary texts survive the round trip; a character 1252 cannot hold becomes "?" on the
// way in, as the original platform's ANSI functions do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv {

// 1252 -> UTF-8 (for the host). Never fails.
std::string toUtf8(std::string_view ansi);
// UTF-8 -> 1252 (from the host). Malformed sequences and characters outside 1252 become "?".
std::string fromUtf8(std::string_view utf8);

// The Unicode code point of one 1252 byte, and the 1252 byte of a code point (-1 when it has none).
char32_t ansiToCodePoint(unsigned char c) noexcept;
int codePointToAnsi(char32_t cp) noexcept;

// Upper and lower case by the code-page table: a-z, the accented Latin letters (ä <-> Ä),
// š/œ/ž/ÿ with their capitals. "ß" and "µ" have no single-byte capital and stay as they are.
unsigned char upperChar(unsigned char c) noexcept;
unsigned char lowerChar(unsigned char c) noexcept;
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Comparison without regard to case, by the same table (the rule of member, key and class names).
bool equalsNoCase(std::string_view a, std::string_view b) noexcept;
// Negative, zero or positive like strcmp, after folding both sides to upper case.
int compareNoCase(std::string_view a, std::string_view b) noexcept;

// Ordinal order by the 16-bit code of each character (the 1252 byte's code point), case-sensitive:
// the order in which the framework's lists sort texts ("\xE4" before the euro sign 0x80).
int compareOrdinal(std::string_view a, std::string_view b) noexcept;
struct OrdinalLess {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return compareOrdinal(a, b) < 0; }
};

// Hash and equality functors for case-insensitive maps keyed by framework text.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return equalsNoCase(a, b); }
};
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return compareNoCase(a, b) < 0; }
};

}  // namespace zrv
