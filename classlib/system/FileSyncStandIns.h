// STAND-INS for what the folder synchronisation opens in the dialog library: the progress window
// "frm_DialogFileSync" and the confirmation window "frm_DialogFileSyncConfirm" (both registered
// with the dialog bridge, mdl_Dialog::hRegisterStandIn, for the stand-in factory to make). The
// real windows come with the dialog library and replace these under the same names
// (docs/STANDINS.md).
//
// The windows keep the entry protocol of the real ones: SHOW 1 on the progress window is its first
// paint, which calls sys_Global.FILE.SYNC with its four values and keeps the result in OK. Nothing
// is drawn.
// Tests steer them through FileSyncStandIns: set ABORT when a chosen task starts, uncheck rows of
// the confirmation or refuse it, and read the last window's protocol and error rows.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The bridge's entry points (hCreateDialog, hRegisterStandIn) stay reachable through this header.
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

// A progress bar of the window (bar_ProgressSub).
class frm_DialogFileSyncBar : public Object {
  ZRV_OBJECT(frm_DialogFileSyncBar)
 public:
  bool VISIBLE = false;
  int32_t ValueMin = 0;
  int32_t ValueMax = 100;
  int32_t ValueCur = 0;
};

// One row of a list view: TEXT and the sub-items 1 and 2.
class frm_DialogFileSyncRow : public Object {
  ZRV_OBJECT(frm_DialogFileSyncRow)
 public:
  std::string TEXT;
  std::string SubItems(int32_t pIndex);
  std::vector<std::string> sub;
};

// The rows of a list view (ListItems): count, and the rows 1 to count by the default member.
class frm_DialogFileSyncRows : public Object {
  ZRV_OBJECT(frm_DialogFileSyncRows)
 public:
  int32_t count() const { return static_cast<int32_t>(rows.size()); }
  Ref<frm_DialogFileSyncRow> ITEM(int32_t pIndex);
  std::vector<Ref<frm_DialogFileSyncRow>> rows;
};

// A list view (lst_Errors, lst_Log).
class frm_DialogFileSyncList : public Object {
  ZRV_OBJECT(frm_DialogFileSyncList)
 public:
  frm_DialogFileSyncList();
  Ref<frm_DialogFileSyncRows> ListItems() const { return items_; }
  void addRow(std::vector<std::string> columns);

 private:
  Ref<frm_DialogFileSyncRows> items_;
};

class frm_DialogFileSync : public Object {
  ZRV_OBJECT(frm_DialogFileSync)
 public:
  frm_DialogFileSync();
  std::string SYNCLOCALPATH;
  std::string SYNCREMOTEPATH;
  ObjectRef SYNCBASE;
  ObjectRef SYNCOPTIONS;
  bool OK = false;
  bool ABORT = false;
  Ref<frm_DialogFileSyncBar> bar_ProgressSub;
  Ref<frm_DialogFileSyncBar> bar_ProgressStep;
  Ref<frm_DialogFileSyncList> lst_Errors;
  Ref<frm_DialogFileSyncList> lst_Log;

  // Modal show: the first paint runs the synchronisation through sys_Global.FILE.
  void SHOW(int32_t pModal = 0);
  void UNLOAD();
  void SHOWTASK(int32_t pStep);
  void PROGRESS(int32_t& pCur, int32_t& pMax);
  void LOG(const std::string& pAction);
  void LOGERROR(const std::string& pConcerns, const std::string& pMessage, const std::string& pAction);

  // The tasks shown, in order (for tests).
  std::vector<int32_t> tasks;

 private:
  bool painted_ = false;
  int32_t progressInTask_ = 0;
};

class frm_DialogFileSyncConfirm : public Object {
  ZRV_OBJECT(frm_DialogFileSyncConfirm)
 public:
  Ref<cls_Collection> vLocalDelete, vLocalDeltree, vLocalMake, vRemoteDelete, vRemoteDeltree, vRemoteMake, vUploads,
      vDownloads;
  bool OK = false;
  // Modal show: every row checked unless a test unchecked it; OK as the test wants it.
  void SHOW(int32_t pModal = 0);
  void UNLOAD() {}
};

// Test steering of the stand-ins, per thread.
namespace FileSyncStandIns {
// ABORT is set when the window shows the task (1 to 6), after pProgressCalls further PROGRESS
// calls in that task (0: at once); 0 turns it off.
void abortAtTask(int32_t pTask, int32_t pProgressCalls = 0);
// The answer of the confirmation window, and the rows left unchecked as "CODE|entry" with the
// window's codes (DL, DR, DTL, DTR, MKL, MMR, UP, DOWN).
void confirmAnswer(bool pOk, std::set<std::string> pUnchecked = {});
// How many times the confirmation window was shown.
int32_t confirmShown();
// The progress window last made (kept after it closed).
Ref<frm_DialogFileSync> lastWindow();
// Back to the defaults.
void reset();
}  // namespace FileSyncStandIns

}  // namespace zrv::stavik
