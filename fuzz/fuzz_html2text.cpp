// The HTML text conversions: decoding any text never grows it, and encoding then decoding gives
// the text back with its line ends as CR LF (a lone LF is dropped, a lone CR becomes CR LF).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/internet/cls_InternetHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::cls_InternetHTML;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (cls_InternetHTML::decode(text).size() > text.size()) std::abort();

  std::string lineEnds;
  for (char c : text) {
    if (c == '\n') continue;
    lineEnds += c;
    if (c == '\r') lineEnds += '\n';
  }
  if (cls_InternetHTML::decode(cls_InternetHTML::encode(text)) != lineEnds) std::abort();
  return 0;
}
