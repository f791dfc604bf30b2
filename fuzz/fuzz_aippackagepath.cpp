// The installer tools' package-path check on arbitrary text: a path the check lets into the
// package, joined to the package folder, must map to a host path inside that folder, whatever
// separators, dots, drives or prefixes it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/installer/cls_AIPTools.h"
#include "platform/PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    zrv::path::setDrive('P', "/zrv-fuzz/project");
    return true;
  }();
  (void)once;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string rest;
  if (!zrv::stavik::cls_AIPTools::hPackagePath(text, rest)) return 0;
  const std::string root = "/zrv-fuzz/project/package/";
  const std::string host = zrv::path::toHost("P:\\package\\" + rest);
  if (!host.empty() && host.rfind(root, 0) != 0 && host + "/" != root) std::abort();
  if (zrv::stavik::cls_AIPTools::hIsInside(rest)) {
    const std::string dest = zrv::path::toHost("P:\\dest\\" + rest);
    if (!dest.empty() && dest.rfind("/zrv-fuzz/project/dest/", 0) != 0 && dest != "/zrv-fuzz/project/dest")
      std::abort();
  }
  return 0;
}
