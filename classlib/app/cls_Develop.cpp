#include "classlib/app/cls_Develop.h"

#include <sys/stat.h>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/app/cls_Core.h"
#include "platform/PathMap.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Develop, kLibrary, ClassKind::NotCreatable, "") { c.method("CODEBASE", &cls_Develop::CODEBASE); }
ZRV_SERVICE("DEVELOP", cls_Develop);

namespace {
bool folderExists(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string cls_Develop::CODEBASE() {
  std::string firstStored;
  for (reg::HKey hive : {reg::CurrentUser, reg::LocalMachine}) {
    for (const char* name : {"Basepath", "Codebase"}) {
      const std::string folder = cls_Core::setting(hive, "Settings", name);
      if (folder.empty()) continue;
      if (folderExists(folder)) return folder;
      if (firstStored.empty()) firstStored = folder;
    }
  }
  return firstStored;
}

namespace mdl_Global {
Ref<cls_Develop> hDevelop() { return Services::get<cls_Develop>("DEVELOP"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
