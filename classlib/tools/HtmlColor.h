// The HTML colour notation "#RRGGBB" read into a Windows colour value (red in the low byte).
//
// The markup attribute reader of the strings layer and the colour tool of the drawing side read
// it the same way, so it lives below both: any 7-character text starting with "#" is a colour,
// a character that is no hexadecimal digit counts as 0, and every other text is light magenta
// (0xFF00FF), the library's transparency key.
#pragma once

#include <cstdint>
#include <string_view>

namespace zrv::stavik::html {

inline constexpr int32_t kNoColour = 0xFF00FF;

inline bool isColourText(std::string_view text) noexcept { return text.size() == 7 && text[0] == '#'; }

inline int32_t hexValue(std::string_view digits) noexcept {
  int32_t value = 0;
  for (char c : digits) {
    value *= 16;
    if (c >= '0' && c <= '9')
      value += c - '0';
    else if (c >= 'A' && c <= 'F')
      value += c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      value += c - 'a' + 10;
  }
  return value;
}

inline int32_t colourFromText(std::string_view text) noexcept {
  if (!isColourText(text)) return kNoColour;
  return hexValue(text.substr(1, 2)) | hexValue(text.substr(3, 2)) << 8 | hexValue(text.substr(5, 2)) << 16;
}

}  // namespace zrv::stavik::html
