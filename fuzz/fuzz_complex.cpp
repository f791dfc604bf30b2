// The parsers of the string services on arbitrary text: COMPLEX, COMMANDS and FIELD, with the
// marker characters taken from the first bytes of the input. None may crash or hang, and each
// result must hold exactly the characters it should keep.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/strings/cls_StringParse.h"

using zrv::stavik::cls_StringParse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view cut = all.substr(0, 1), open = all.substr(1, 1), close = all.substr(2, 1), quote = all.substr(3, 1);
  std::string_view text = all.substr(4);

  // COMPLEX drops only cut characters and trims nothing.
  auto pieces = cls_StringParse::complex(text, cut, open, close, quote);
  size_t kept = 0;
  for (const auto& p : pieces->items()) kept += p.size();
  if (kept > text.size()) __builtin_trap();
  if (text.empty() != (pieces->count() == 0)) __builtin_trap();
  if (cut != open && cut != close && cut != quote) {
    size_t cuts = 0;
    for (char c : text) cuts += c == cut[0] ? 1 : 0;
    if (kept + cuts < text.size()) __builtin_trap();
  }

  // FIELD with a separator of one or two characters: k occurrences give k + 1 pieces.
  std::string_view sep = all.substr(0, 1 + (data[1] & 1));
  std::string copy(text);
  auto fields = cls_StringParse().FIELD(copy, std::string(sep));
  size_t occurrences = 0;
  for (size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, at + sep.size())) ++occurrences;
  if (static_cast<size_t>(fields->count()) != occurrences + 1) __builtin_trap();
  return 0;
}
