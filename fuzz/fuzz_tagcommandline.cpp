// Reads arbitrary bytes as the update-tag editor's command line. Whatever the text, every switch
// comes out in upper case and the folder argument ends with "\"; names that end with "\" stand for
// existing folders, so the file argument never does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "tools/tageditor/TagCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string command(reinterpret_cast<const char*>(data), size);
  const auto line = zrv::prelton::readCommandLine(
      command, [](const std::string& name) { return !name.empty() && name.back() == '\\'; });
  for (const std::string& s : line.switches)
    if (zrv::upper(s) != s) std::abort();
  if (!line.folder.empty() && line.folder.back() != '\\') std::abort();
  if (!line.file.empty() && line.file.back() == '\\') std::abort();
  return 0;
}
