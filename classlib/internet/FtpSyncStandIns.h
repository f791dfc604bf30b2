// STAND-INS for the dialog library's FTP synchronisation windows (docs/STANDINS.md): the progress
// window "frm_InternetFTPSync" and the confirmation window "frm_InternetFTPConfirm", registered
// with the dialog bridge for the stand-in factory. Nothing is drawn.
//
// The progress window keeps the real one's protocol: SHOW 1 is its first paint, which calls SYNC
// of its FTP with its four values and no progress object, keeps the result in OK and unloads the
// window 100 ms later from its timer; SHOW returns once the window is unloaded, as a modal show
// does. It records LOG, LOGERROR, PROGRESS and SHOWTASK, and sets the GLOBALABORT of its FTP at the
// task a test chose (as the abort button does, the question answered Yes). The confirmation
// window lists the eight lists, removes the entries a test deselected (REMOVE, so the order of a
// list is not kept) and sets OK.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "classlib/system/FileSyncStandIns.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_InternetFTP;

// The window's header control.
class ctl_InternetFTPSyncHeader : public Object {
  ZRV_OBJECT(ctl_InternetFTPSyncHeader)
 public:
  bool Animated = false;
};

class frm_InternetFTPSync : public Object {
  ZRV_OBJECT(frm_InternetFTPSync)
 public:
  frm_InternetFTPSync();
  ~frm_InternetFTPSync() override;
  Ref<cls_InternetFTP> FTP;
  std::string SYNCLOCALPATH;
  std::string SYNCREMOTEPATH;
  ObjectRef SYNCBASE;
  ObjectRef SYNCOPTIONS;
  bool OK = false;
  Ref<ctl_InternetFTPSyncHeader> ctl_Header1;
  Ref<frm_DialogFileSyncBar> bar_ProgressSub;
  Ref<frm_DialogFileSyncBar> bar_ProgressStep;
  Ref<frm_DialogFileSyncList> lst_Errors;
  Ref<frm_DialogFileSyncList> lst_Log;

  void SHOW(int32_t pModal = 0);
  void UNLOAD();
  void SHOWTASK(int32_t pStep);
  void PROGRESS(int32_t pCur, int32_t pMax);
  void LOG(const std::string& pAction);
  void LOGERROR(const std::string& pConcerns, const std::string& pMessage, const std::string& pAction);

  // What the run showed, in order (for tests).
  std::vector<int32_t> tasks;
  std::vector<std::string> logLines;
  std::vector<std::pair<int32_t, int32_t>> progress;
  bool unloaded() const { return unloaded_; }

 private:
  void stopTimer();
  bool painted_ = false;
  bool unloaded_ = false;
  uint64_t unloadTimer_ = 0;
};

class frm_InternetFTPConfirm : public Object {
  ZRV_OBJECT(frm_InternetFTPConfirm)
 public:
  Ref<cls_Collection> vLocalDelete, vRemoteDelete, vLocalDeltree, vRemoteDeltree, vLocalMake, vRemoteMake, vUploads,
      vDownloads;
  bool OK = false;
  void SHOW(int32_t pModal = 0);
  void UNLOAD() {}
};

// Test steering of the two stand-ins, per thread.
namespace FtpSyncStandIns {
// GLOBALABORT is set when the window shows that task (1 to 6); 0 turns it off.
void abortAtTask(int32_t pTask);
// The confirmation's answer, and the rows left unchecked as "<list member>|<entry>", for example
// "vUploads|docs\a.txt".
void confirmAnswer(bool pOk, std::set<std::string> pUnchecked = {});
// The rows the last confirmation window listed, as "<list member>|<entry>", in list order.
const std::vector<std::string>& confirmRows();
int32_t confirmShown();
// The progress window last made (kept after it closed).
Ref<frm_InternetFTPSync> lastWindow();
void reset();
}  // namespace FtpSyncStandIns

}  // namespace zrv::stavik
