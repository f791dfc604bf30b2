// The update listing reader: any text either raises the XML reader's error or yields entries whose
// names are plain relative file names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Error.h"
#include "update/UpdateEngine.h"

namespace {

// Checked apart from the reader's own rule: no drive or colon, no empty part (so no leading
// separator) and no ".." part; a name merely starting with dots ("..a") is plain.
bool plainRelative(const std::string& src) {
  if (src.empty() || src.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (true) {
    const size_t end = src.find_first_of("\\/", start);
    const std::string part = src.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const zrv::pellor::ListingEntry& e : zrv::pellor::readListing(text)) {
      if (!zrv::pellor::isSafeSource(e.src) || !plainRelative(e.src)) std::abort();
    }
  } catch (const zrv::Error&) {
  }
  return 0;
}
