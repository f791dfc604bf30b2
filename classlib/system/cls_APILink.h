// The folders that hold links (desktop, start menu, its programs, autostart) and link files.
//
// The four folders are the user's "Shell Folders" registry values (seeded from the XDG folders:
// the desktop folder, $XDG_DATA_HOME/applications for start menu and programs, and
// $XDG_CONFIG_HOME/autostart), each with a trailing "\"; an empty text when the value is missing.
//
// CREATE writes "<folder>\<name>.LNK" in the link format of ShellLinkFile.h, which keeps the
// target and arguments as given. The folder itself is made when missing (one level only); a link
// of the same name is replaced at once by renaming the new file over it (a link at that name is
// replaced, never followed). Nothing is reported: a link that cannot be written is simply missing.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APILink : public Object {
  ZRV_OBJECT(cls_APILink)
 public:
  std::string DESKTOP();
  std::string STARTMENU();
  std::string PROGRAMS();
  std::string STARTUP();
  void CREATE(const std::string& pPath, const std::string& pName, const std::string& pTarget,
              const std::string& pArguments = std::string());
  void CREATEDESKTOP(const std::string& pName, const std::string& pTarget, const std::string& pArguments = std::string());
  // In the programs folder, or in its sub-folder pGroup when one is named.
  void CREATEMENU(const std::string& pName, const std::string& pTarget, const std::string& pArguments = std::string(),
                  const std::string& pGroup = std::string());
};

}  // namespace zrv::stavik
