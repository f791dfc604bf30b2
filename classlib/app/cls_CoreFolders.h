// The core folders (cls_Core.FOLDERS): where the installed framework keeps its programs and
// resources. Both are Windows folder texts ending in "\", worked out at each call from the
// machine hive's Software\Talvor\Core\ values, so a changed installation is seen at once.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CoreFolders : public Object {
  ZRV_OBJECT(cls_CoreFolders)
 public:
  // The core root: the value "Path", else the folder of the installed libraries
  // (mdl_Tools::hCoreRootPath).
  std::string ROOT() const;
  // The core resource folder, which depends on the installed version ("Version"; see
  // mdl_Tools::hCoreResourcePath).
  std::string RESOURCES() const;
};

}  // namespace zrv::stavik
