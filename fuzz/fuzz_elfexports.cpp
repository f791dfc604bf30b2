// ELF files on arbitrary input, as the component verifier reads them before anything is loaded:
// the reader answers without failing or reading outside the bytes, and the verdict agrees with
// the facts it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/system/ElfExports.h"

namespace elf = zrv::stavik::elf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto facts = elf::readFacts(bytes);
  std::string reason;
  const bool accepted = elf::isComponentLibrary(bytes, reason);
  if (accepted != reason.empty()) __builtin_trap();
  if (accepted) {
    if (!facts) __builtin_trap();
    for (const char* entry : elf::kComponentEntries) {
      if (std::find(facts->exportedFunctions.begin(), facts->exportedFunctions.end(), entry) ==
          facts->exportedFunctions.end())
        __builtin_trap();
    }
  }
  if (facts) {
    for (const std::string& name : facts->exportedFunctions) {
      if (name.size() > size || name.find('\0') != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
