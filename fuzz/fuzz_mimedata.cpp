// The desktop's type data as the file dialog reads it: any text as a glob list and as a type's
// XML file. Never a crash; every extension read is upper case and holds no glob characters, and a
// comment is never longer than the text it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/files/MimeTypes.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [ext, type] : zrv::gorvan::MimeTypes::parseGlobs(text)) {
    if (ext != zrv::upper(ext) || ext.find_first_of("*?[]") != std::string::npos || type.empty()) std::abort();
  }
  for (const char* language : {"", "de"}) {
    if (zrv::gorvan::MimeTypes::parseComment(text, language).size() > text.size()) std::abort();
  }
  return 0;
}
