// The check of RunOnce commands before the applier runs them: an accepted command names exactly
// the tool, "/s" and one path directly inside a target folder, with no quote in it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/UpdateRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string command(reinterpret_cast<const char*>(data), size);
  const std::string tool = "/opt/zrv/regsvr32";
  const std::vector<std::string> folders{"/opt/zrv/core/", "/opt/zrv/system/"};
  std::string target;
  if (zrv::pellor::isOwnRunOnceCommand(command, tool, folders, &target)) {
    if (command != "\"" + tool + "\" /s \"" + target + "\"") std::abort();
    if (target.find('"') != std::string::npos) std::abort();
    const size_t cut = target.find_last_of("\\/");
    const std::string folder = target.substr(0, cut + 1);
    if (folder != folders[0] && folder != folders[1]) std::abort();
    const std::string name = target.substr(cut + 1);
    if (name.empty() || name == "..") std::abort();
  }
  return 0;
}
