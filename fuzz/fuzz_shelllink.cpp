// Link files are read back from folders anyone may have written to. Whatever the bytes, the
// reader answers a link or nothing; a link it reads is written again and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classlib/system/ShellLinkFile.h"

using namespace zrv::stavik::mdl_Shell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto link = hParseLink(text);
  if (!link) return 0;
  const auto again = hParseLink(hFormatLink(*link));
  if (!again || again->target != link->target || again->arguments != link->arguments) std::abort();
  return 0;
}
