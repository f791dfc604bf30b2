// Hexadecimal text on arbitrary input: UNHEX reads anything without failing, gives half as many
// characters (a leftover digit dropped), and HEXCODE/UNHEX invert each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/tools/cls_StringCode.h"

using zrv::stavik::cls_StringCode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string bytes = cls_StringCode::unhex(text);
  if (bytes.size() != size / 2) __builtin_trap();
  std::string hex = cls_StringCode::hexcode(text);
  if (hex.size() != 2 * size) __builtin_trap();
  if (cls_StringCode::unhex(hex) != text) __builtin_trap();
  // Upper-casing valid hexadecimal text does not change what it reads as.
  std::string upper = cls_StringCode::hexcode(bytes);
  if (cls_StringCode::unhex(upper) != bytes) __builtin_trap();
  return 0;
}
