// Update tags read from arbitrary bytes: the stored record as a ".zrv-udt" file holds it (through
// the record file's reader over memory), the package, and the XML text and element setters (the
// element through the tag's own XML, as the folder listing hands it over). The first byte picks
// the form. Nothing may crash or hang; a tag that was read must write and read back to a stable
// form after one round.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/cls_File.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

std::string storedTag(const Ref<cls_AppUpdateTag>& tag) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string(), std::string());
  tag->DATA()->STORE(f);
  return FileAccess::memoryContent(*f);
}

std::string restoredTag(const std::string& bytes) {
  auto fresh = make<cls_AppUpdateTag>();
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, bytes, std::string());
  fresh->DATA()->READ(f);
  return storedTag(fresh);
}

std::string viaText(const std::string& xml) {
  auto fresh = make<cls_AppUpdateTag>();
  fresh->letXMLDATA(xml);
  return fresh->XMLDATA();
}

std::string viaElement(const std::string& xml) {
  auto parsed = make<cls_XMLTag>();
  parsed->PARSE(xml);
  auto fresh = make<cls_AppUpdateTag>();
  fresh->setXML(parsed);
  return fresh->XML()->XMLDATA(false, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint8_t form = data[0] % 4;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto tag = make<cls_AppUpdateTag>();
  try {
    switch (form) {
      case 0: {
        auto f = make<cls_File>();
        FileAccess::openMemory(*f, input, std::string());
        tag->DATA()->READ(f);
        break;
      }
      case 1: tag->DATA()->letPACKAGE(input); break;
      case 2: tag->letXMLDATA(input); break;
      default: {
        auto parsed = make<cls_XMLTag>();
        parsed->PARSE(input);
        tag->setXML(parsed);
        break;
      }
    }
  } catch (const Error&) {
    return 0;  // damaged input is refused with an error, never more
  }
  if (form < 2) {
    const std::string once = restoredTag(storedTag(tag));
    if (restoredTag(once) != once) __builtin_trap();
  } else if (form == 2) {
    const std::string once = viaText(tag->XMLDATA());
    if (viaText(once) != once) __builtin_trap();
  } else {
    const std::string once = viaElement(tag->XML()->XMLDATA(false, false, false));
    if (viaElement(once) != once) __builtin_trap();
  }
  return 0;
}
