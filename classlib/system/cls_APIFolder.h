// The special folders of the system and of the user, as Windows folder texts ending in "\" (an
// empty text for a folder this system does not have). No member raises.
//
// Where each one comes from:
//   TEMP           the user's private temporary folder (platform/TempFile), never the TEMP
//                  variable: every temporary file of the framework lands in the one folder that
//                  only this user can write to
//   WINROOT        the Windows folder: /usr         (platform/SystemFolders)
//   SYSTEM         the system folder: the system's library folder
//   PROGRAMS       the registry's program-files folder (machine hive, "ProgramFilesDir", else
//                  "ProgramFilesPath"), seeded with /opt
//   DESKTOP        the user's "Shell Folders\Desktop" (user hive), seeded from XDG_DESKTOP_DIR
//   APPDATA        the user's "Shell Folders\AppData", seeded from XDG_CONFIG_HOME
//   COMMONAPPDATA  the machine's "Shell Folders\Common AppData", seeded with /var/lib
//   MYFILES        XDG_DOCUMENTS_DIR                (platform/SystemFolders)
//   TEMPLATES      XDG_TEMPLATES_DIR
//   FONTS          /usr/share/fonts
//   FAVORITES, RECENT, SENDTO: a Linux desktop has no such folders: empty texts
// Registry values are read at each call, so what a user or an installation stored there wins.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIFolder : public Object {
  ZRV_OBJECT(cls_APIFolder)
 public:
  std::string TEMP();
  std::string WINROOT();
  std::string PROGRAMS();
  std::string DESKTOP();
  std::string SYSTEM();
  std::string MYFILES();
  std::string FAVORITES();
  std::string RECENT();
  std::string SENDTO();
  std::string FONTS();
  std::string TEMPLATES();
  std::string APPDATA();
  std::string COMMONAPPDATA();
};

namespace mdl_Shell {
// A registry text (hive, key path and value name in one text) as a folder: read through the
// registry service with an empty default and a buffer of 1000, then given a trailing "\".
std::string hRegistryFolder(int32_t pHKey, const std::string& pKey);
}  // namespace mdl_Shell

}  // namespace zrv::stavik
