// Opening documents and addresses, running programs and waiting for them, the recycle bin and
// the recent documents, on a Linux desktop.
//
// EXECUTE opens a target as the desktop would: an executable program (a native program or a
// script with "#!", found by the platform's program-name rule) is started directly, with the
// parameters split into an argument list by the platform's command-line rules and never through
// a shell; any other existing file or folder, and any address ("http:", "mailto:", ...), goes to
// the desktop's opener (xdg-open unless setOpener named another) as its one argument: a file as
// its absolute host path, so a name that starts with "-" is never read as an option. Targets that
// are neither are ignored, as the shell's failure is. A link file written by cls_APILink
// ("*.LNK") opens its target with its arguments (one level: a link to a link is not followed). The owner window and window styles have no
// meaning for programs started here; they are accepted and not used.
//
// RECYCLE moves into the freedesktop trash (ShellTrash.h), RECENT adds to the desktop's
// recently-used list (ShellRecent.h); neither asks or shows anything. EXECUTEWAIT splits a Windows
// command line, starts it and waits through the message loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIFile : public Object {
  ZRV_OBJECT(cls_APIFile)
 public:
  // pPath is handed over as the parameters and pArgs as the working folder, in that order.
  void EXECUTE(int32_t pHandle, const std::string& pFilemame, const std::string& pPath = std::string(),
               const std::string& pArgs = std::string());
  // True when the file or folder is in the trash afterwards.
  bool RECYCLE(const std::string& pFilename);
  // Adds an existing file or folder, or an address, to the recent documents; reports nothing.
  void RECENT(const std::string& pFileOrURL);
  // The exit code of the command line's program (128 + signal when a signal ended it). Raises 53
  // with the name when the program is not found, 70 when it may not be run, 5 for an empty line.
  int32_t EXECUTEWAIT(const std::string& Exec, int32_t WindowStyle = 2);

  // The program that opens documents and addresses: a host path, or a bare name looked up by the
  // program-name rule. An empty text restores the default, "xdg-open". Process-wide.
  static void setOpener(std::string hostProgram);
  static std::string opener();
};

}  // namespace zrv::stavik
