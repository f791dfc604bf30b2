// Maps arbitrary bytes both ways between Windows and host paths. Only reads the file system (the
// lookups without regard to case list folders); nothing is created.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/PathMap.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    zrv::path::setDrive('D', "/zrv-fuzz/data");
    zrv::path::setNetworkRoot("/zrv-fuzz/net");
    return true;
  }();
  (void)once;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string host = zrv::path::toHost(text);
  // Separators are host separators now, and the result is a C string.
  if (host.find('\\') != std::string::npos || host.find('\0') != std::string::npos) std::abort();

  std::string windows = zrv::path::toWindows(text);
  if (windows.find('/') != std::string::npos || windows.find('\0') != std::string::npos) std::abort();

  // An absolute host path on a drive comes back the same, lexically normalised; the lookup may
  // only have changed the case. (A host name holding a backslash cannot come back: it reads as
  // two Windows names.)
  if (!windows.empty() && windows[0] != '\\' && !text.empty() && text[0] == '/' &&
      text.find('\\') == std::string_view::npos) {
    if (!zrv::equalsNoCase(zrv::path::toWindows(zrv::path::toHost(windows)), windows)) std::abort();
  }
  (void)zrv::path::folderForm(windows);
  return 0;
}
