// The component package index from arbitrary bytes: parsing and the entries derived from it.
// Nothing may crash or hang; every entry kept has names that stay inside the component folder and
// the base source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/transfers/PackageIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zrv::gorvan::packageindex::Settings s;
  s.baseDownload = "http://pkg.invalid/";
  s.baseLocal = "C:\\Components\\";
  s.baseExt = "dll";
  const auto index = zrv::gorvan::packageindex::read(text, s);
  for (const auto& e : index.entries) {
    const std::string local = e.localFile.substr(s.baseLocal.size());
    if (e.localFile.rfind(s.baseLocal, 0) != 0 || local.find_first_of("\\/:") != std::string::npos ||
        local.find("..") != std::string::npos || e.name.find("..") != std::string::npos)
      std::abort();
    zrv::gorvan::packageindex::fits(e.version, "1.2.3");
  }
  return 0;
}
