// Version blocks of outside files: the program-file and ELF readers take any bytes without reading
// outside them, and the text scan of VERSION and INFO takes any block (INFO may raise only the
// type mismatch of a product part that is no number).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/system/VersionInfo.h"
#include "platform/Error.h"

namespace vi = zrv::stavik::versioninfo;

namespace {

void scan(std::string_view block) {
  (void)vi::versionNumber(block);
  for (int32_t type : {10, 11, 12, 13, 14, 20, 21, 22, 23, 24}) {
    try {
      (void)vi::info(block, type);
    } catch (const zrv::Error& e) {
      if (e.number() != 13 && e.number() != 6) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string block = vi::blockOf(bytes);
  if (block.size() > size) __builtin_trap();
  scan(block);
  scan(bytes);
  return 0;
}
