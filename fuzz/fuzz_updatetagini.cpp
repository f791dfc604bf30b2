// Key lines of ".ini" and ".inf" tag files read from arbitrary bytes. Nothing may crash or hang;
// a tag that was read must write key lines that read back to the same lines after one round.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/components/cls_AppUpdateTag.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

std::string keyLinesRoundTrip(const std::string& lines) {
  auto fresh = make<cls_AppUpdateTag>();
  fresh->readIniText(lines);
  return fresh->iniText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto tag = make<cls_AppUpdateTag>();
  tag->CLEAR();
  try {
    tag->readIniText(input);
  } catch (const Error&) {
    return 0;  // a bad date or number is refused with an error, never more
  }
  const std::string once = keyLinesRoundTrip(tag->iniText());
  if (keyLinesRoundTrip(once) != once) __builtin_trap();
  return 0;
}
