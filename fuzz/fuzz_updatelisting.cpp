// The update listing reader: any text either raises the XML reader's error or yields entries whose
// names are plain relative file names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "update/UpdateEngine.h"

namespace {

// True when a part of the name, between slashes of either kind, climbs to the parent folder ("..a"
// is an ordinary name).
bool climbs(std::string_view name) {
  size_t start = 0;
  while (true) {
    const size_t end = name.find_first_of("\\/", start);
    if (name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const zrv::pellor::ListingEntry& e : zrv::pellor::readListing(text)) {
      if (!zrv::pellor::isSafeSource(e.src) || climbs(e.src)) std::abort();
    }
  } catch (const zrv::Error&) {
  }
  return 0;
}
