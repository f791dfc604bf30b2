// The FTP folder synchronisation (cls_InternetFTP.SYNC): the opening call shows the progress
// window, whose first paint calls SYNC again; that working call runs six tasks inside the window:
// list the local folder, list the server (or take the snapshot for it), compare every name against
// the snapshot into eight action lists, confirm, carry the lists out, and take the new snapshot.
//
// Choices where the plain algorithm would lose or delete files:
// - Modes Skip and Ask leave a file alone that changed on both sides since the last run, and one
//   whose sizes differ although neither side changed since then; each such pair gets one error row
//   ("Konflikt: ..."). Only a first run (no date in the snapshot) lets the larger file win.
// - A transfer that fails gets an error row; a failed or deselected upload stays out of the new
//   snapshot, so no later run takes the file's absence on the server for a deletion there.
// - A remote name holding "/" (a link's target) or a ".." part is never joined to the local root:
//   it gets an error row and takes no part.
// - The force modes judge against a working copy of the snapshot, and the new snapshot is built
//   aside and written only when task 6 completes: a refused, aborted or idle run leaves the
//   caller's snapshot as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Object.h"

namespace zrv::stavik {

class cls_InternetFTP;
class cls_InternetFTPFile;
class cls_InternetFTPSyncBase;
class cls_InternetFTPSyncOpt;
class cls_Process;

namespace ftpsync {

// Where a file present on both sides goes: 1 up (to the server), -1 down, 0 nowhere; conflict
// tells a pair left alone although its sizes differ (it gets an error row).
struct PairVerdict {
  int32_t direction = 0;
  bool conflict = false;
};
// The decision for one pair, after the force modes turned every copy their way.
PairVerdict decidePair(const Ref<cls_InternetFTPFile>& local, const Ref<cls_InternetFTPFile>& remote, Date lastSync,
                       int32_t mode);

// The working call inside the open progress window. The local path ends with "\", the remote path
// is in backslash form and ends with "\".
bool work(cls_InternetFTP& ftp, const ObjectRef& window, const std::string& localPath, const std::string& remotePath,
          const Ref<cls_InternetFTPSyncBase>& base, const Ref<cls_InternetFTPSyncOpt>& options,
          const Ref<cls_Process>& process);

}  // namespace ftpsync
}  // namespace zrv::stavik
