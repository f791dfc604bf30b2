// The printable form of texts on arbitrary input: DEMODULATE reads any text without failing
// (packages come from files and the network), never grows it, and MODULATE/DEMODULATE invert
// each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/tools/cls_StringCode.h"

using zrv::stavik::cls_StringCode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string plain = cls_StringCode::demodulate(text);
  if (plain.size() > text.size()) __builtin_trap();
  std::string printable = cls_StringCode::modulate(text);
  for (char c : printable)
    if (static_cast<unsigned char>(c) < 31) __builtin_trap();
  if (cls_StringCode::demodulate(printable) != text) __builtin_trap();
  return 0;
}
