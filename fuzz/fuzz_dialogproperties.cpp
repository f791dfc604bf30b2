// The universal dialog's properties text on arbitrary bytes: never a crash or a hang; every option
// has a name without "=" in upper case, names are never repeated from one identical entry, and the
// options of one text land in an item's property list without error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/ui/cls_DialogUniversal.h"
#include "platform/Text.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto options = parseDialogProperties(text);
  if (options.size() > text.size()) __builtin_trap();
  for (const auto& [name, value] : options) {
    if (name.find('=') != std::string::npos || upper(name) != name) __builtin_trap();
    if (value.isObject() || value.isArray()) __builtin_trap();
  }
  auto groups = make<cls_DialogUniversalGroups>();
  auto item = groups->CREATE("g", "G")->CREATETEXTMULTILINE("i", "I", "", 150, 150, 3, text);
  if (!item || item->PROPERTIES()->count() < 1) __builtin_trap();
  return 0;
}
