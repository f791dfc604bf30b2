// The update listing reader: any text either raises the XML reader's error or yields entries whose
// names are plain relative file names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Error.h"
#include "update/UpdateEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const zrv::pellor::ListingEntry& e : zrv::pellor::readListing(text)) {
      if (!zrv::pellor::isSafeSource(e.src) || e.src.find("..") == 0) std::abort();
    }
  } catch (const zrv::Error&) {
  }
  return 0;
}
