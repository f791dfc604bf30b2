// Component description files read from arbitrary bytes, the icon step included. Nothing may
// crash or hang; a description that was read must write a file that reads back to the same text
// after one round.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/components/cls_COMInfo.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

std::string descriptionRoundTrip(const std::string& text) {
  auto fresh = make<cls_COMInfo>();
  fresh->readText(text);
  return fresh->fileText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto info = make<cls_COMInfo>();
  std::string once;
  try {
    info->readText(input);
    once = descriptionRoundTrip(info->fileText());
  } catch (const Error&) {
    return 0;  // a bad line, a bad picture or a picture that cannot be written is refused with an error
  }
  if (descriptionRoundTrip(once) != once) __builtin_trap();
  return 0;
}
