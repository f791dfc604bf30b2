// The icon text a file type's "DefaultIcon" holds ("file,index") as the file dialog's icon loader
// splits it, on any text: never a crash, the file is the text before the first comma (the whole
// text without one) and the index a whole number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/files/IconLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto [file, index] = zrv::gorvan::IconLoader::splitIconText(text);
  const size_t comma = text.find(',');
  if (file != text.substr(0, comma)) std::abort();
  if (comma == std::string::npos && index != 0) std::abort();
  (void)zrv::gorvan::IconLoader::extensionOf(text);
  return 0;
}
