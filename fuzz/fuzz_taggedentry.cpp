// Tagged entries of combo and list boxes as the control tools read them back: any entry text (a
// user may type into a combo box) and any spacer count split without a fault, the text part is
// the trimmed first spacer-count characters, and an entry the tools built reads back as built.
// Input: two bytes of spacer count, then the entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/ui/cls_ControlTools.h"
#include "platform/Error.h"

namespace {
std::string trimmedBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t spacer = (static_cast<int32_t>(data[0]) << 8 | data[1]) % 600;
  const std::string entry(reinterpret_cast<const char*>(data + 2), size - 2);
  namespace entries = zrv::stavik::ControlToolsEntry;

  std::string text;
  zrv::Variant tag;
  try {
    entries::split(entry, spacer, text, tag);
    if (text != trimmedBlanks(entry.substr(0, static_cast<size_t>(spacer)))) std::abort();
  } catch (const zrv::Error&) {
    // A tag part that is no package is refused with the framework's error.
  }

  // Built by the tools: the text cut or padded to the spacer count, the tag after it.
  if (spacer == 0) return 0;
  const zrv::Variant builtTag(static_cast<int32_t>(entry.size()));
  const std::string built = entries::tagged(entry, builtTag, spacer);
  if (built.size() < static_cast<size_t>(spacer)) std::abort();
  entries::split(built, spacer, text, tag);
  if (text != trimmedBlanks(entry.substr(0, static_cast<size_t>(spacer)))) std::abort();
  if (tag.toLong() != builtTag.toLong()) std::abort();
  return 0;
}
