// Reads arbitrary bytes as key notation. A text either parses or raises 5; what parses never
// exceeds the repeat limit per key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Error.h"
#include "platform/forms/SendKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto keys = zrv::forms::parseSendKeys(text);
    // Each input byte yields at most one key, except "{x n}", whose n is capped.
    if (keys.size() > size * 10000) std::abort();
  } catch (const zrv::Error& e) {
    if (e.number() != zrv::err::InvalidCall) std::abort();
  }
  return 0;
}
