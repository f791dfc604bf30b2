// STAND-INS of the dialog library's FTP synchronisation windows; see FtpSyncStandIns.h.
#include "classlib/internet/FtpSyncStandIns.h"

#include <chrono>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "platform/EventLoop.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(ctl_InternetFTPSyncHeader, kLibrary, ClassKind::NotCreatable, "") {
  c.field("Animated", &ctl_InternetFTPSyncHeader::Animated);
}

// The recordings tasks, progress and logLines are left out of this table, so C++ code reads them
// straight from the object.
ZRV_CLASS(frm_InternetFTPSync, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_InternetFTPSync;
  c.field("FTP", &C::FTP);
  c.field("SYNCLOCALPATH", &C::SYNCLOCALPATH);
  c.field("SYNCREMOTEPATH", &C::SYNCREMOTEPATH);
  c.field("SYNCBASE", &C::SYNCBASE);
  c.field("SYNCOPTIONS", &C::SYNCOPTIONS);
  c.field("OK", &C::OK);
  c.field("ctl_Header1", &C::ctl_Header1);
  c.field("bar_ProgressSub", &C::bar_ProgressSub);
  c.field("bar_ProgressStep", &C::bar_ProgressStep);
  c.field("lst_Errors", &C::lst_Errors);
  c.field("lst_Log", &C::lst_Log);
  c.method("SHOW", &C::SHOW, {opt("pModal", 0)});
  c.method("UNLOAD", &C::UNLOAD);
  c.method("SHOWTASK", &C::SHOWTASK, {"pStep"});
  c.method("PROGRESS", &C::PROGRESS, {"pCur", "pMax"});
  c.method("LOG", &C::LOG, {"pAction"});
  c.method("LOGERROR", &C::LOGERROR, {"pConcerns", "pMessage", "pAction"});
}

ZRV_CLASS(frm_InternetFTPConfirm, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_InternetFTPConfirm;
  c.field("vLocalDelete", &C::vLocalDelete);
  c.field("vRemoteDelete", &C::vRemoteDelete);
  c.field("vLocalDeltree", &C::vLocalDeltree);
  c.field("vRemoteDeltree", &C::vRemoteDeltree);
  c.field("vLocalMake", &C::vLocalMake);
  c.field("vRemoteMake", &C::vRemoteMake);
  c.field("vUploads", &C::vUploads);
  c.field("vDownloads", &C::vDownloads);
  c.field("OK", &C::OK);
  c.method("SHOW", &C::SHOW, {opt("pModal", 0)});
  c.method("UNLOAD", &C::UNLOAD);
}

namespace {

// Settings and recordings shared by both windows. Entries of unchecked and rows have the form list
// name, "|", item, such as "vUploads|a.txt". An abortTask of 0 stops nothing as long as tasks
// count from 1. The Ref in last keeps the newest progress window alive after it has closed.
struct FtpSyncStandInState {
  int32_t abortTask = 0;
  bool confirmOk = true;
  std::set<std::string> unchecked;
  std::vector<std::string> rows;
  int32_t confirmShown = 0;
  Ref<frm_InternetFTPSync> last;
};

// Each thread gets its own state, so settings made on one thread don't reach windows shown on
// another.
FtpSyncStandInState& ftpSyncStandIns() {
  thread_local ThreadObject<FtpSyncStandInState> state;
  return *state;
}

}  // namespace

// ---- progress window ----

frm_InternetFTPSync::frm_InternetFTPSync()
    : ctl_Header1(make<ctl_InternetFTPSyncHeader>()),
      bar_ProgressSub(make<frm_DialogFileSyncBar>()),
      bar_ProgressStep(make<frm_DialogFileSyncBar>()),
      lst_Errors(make<frm_DialogFileSyncList>()),
      lst_Log(make<frm_DialogFileSyncList>()) {}

frm_InternetFTPSync::~frm_InternetFTPSync() { stopTimer(); }

// An id of 0 means no timer is pending, which lets UNLOAD and the destructor both call this.
void frm_InternetFTPSync::stopTimer() {
  if (unloadTimer_ != 0) EventLoop::current().removeTimer(unloadTimer_);
  unloadTimer_ = 0;
}

// Runs the whole synchronisation inside the call and returns once the window has closed or the
// wait has run out. painted_ is set before SYNC, so a nested or second SHOW returns at once
// instead of starting the work again.
void frm_InternetFTPSync::SHOW(int32_t /*pModal*/) {
  if (painted_ || unloaded_) return;
  painted_ = true;
  // Holds the window alive through SYNC and the wait, whose lambda uses the bare this pointer.
  auto keep = selfAs<frm_InternetFTPSync>();
  if (!FTP) raise(err::ObjectNotSet);
  // An empty field or an object of another class arrives in SYNC as null, because the casts don't
  // raise.
  OK = FTP->SYNC(SYNCLOCALPATH, SYNCREMOTEPATH, std::dynamic_pointer_cast<cls_InternetFTPSyncBase>(SYNCBASE),
                 std::dynamic_pointer_cast<cls_InternetFTPSyncOpt>(SYNCOPTIONS));
  // The window closes itself from its timer; the modal show lasts until then.
  std::weak_ptr<frm_InternetFTPSync> weak = keep;
  // Started only after SYNC has returned, so the work doesn't use up the 100 ms. The weak pointer
  // keeps the timer from prolonging the window's life.
  unloadTimer_ = EventLoop::current().addTimer(std::chrono::milliseconds(100), [weak] {
    if (auto w = weak.lock()) w->UNLOAD();
  });
  EventLoop::current().waitForTrue([this] { return unloaded_; }, std::chrono::seconds(5));
}

void frm_InternetFTPSync::UNLOAD() {
  stopTimer();
  unloaded_ = true;
}

// The step is recorded before the abort check, so with abortTask 3 the tasks list still ends with
// 3. The abort itself is just a flag on FTP that the running work has to notice.
void frm_InternetFTPSync::SHOWTASK(int32_t pStep) {
  tasks.push_back(pStep);
  if (ftpSyncStandIns().abortTask == pStep && FTP) FTP->GLOBALABORT = true;
}

// Yielding lets other events run in the middle of the work, so state may have changed when this
// returns.
void frm_InternetFTPSync::PROGRESS(int32_t pCur, int32_t pMax) {
  bar_ProgressStep->ValueMax = pMax;
  bar_ProgressStep->ValueCur = pCur;
  progress.emplace_back(pCur, pMax);
  EventLoop::current().yield();
}

void frm_InternetFTPSync::LOG(const std::string& pAction) {
  logLines.push_back(pAction);
  lst_Log->addRow({"", pAction});
}

void frm_InternetFTPSync::LOGERROR(const std::string& pConcerns, const std::string& pMessage,
                                   const std::string& pAction) {
  lst_Errors->addRow({pConcerns, pMessage, pAction});
}

// ---- confirmation window ----

void frm_InternetFTPConfirm::SHOW(int32_t /*pModal*/) {
  // Rows are gathered before the answer is applied, so they show the full proposal even when it is
  // refused or partly unchecked.
  FtpSyncStandInState& s = ftpSyncStandIns();
  ++s.confirmShown;
  s.rows.clear();
  // Holds pointers to the fields, so a removal below acts on the window's own collections. The
  // names are part of the keys in unchecked and must match them exactly.
  const std::pair<const char*, Ref<cls_Collection>*> lists[] = {
      {"vLocalDelete", &vLocalDelete},   {"vRemoteDelete", &vRemoteDelete}, {"vLocalDeltree", &vLocalDeltree},
      {"vRemoteDeltree", &vRemoteDeltree}, {"vLocalMake", &vLocalMake},       {"vRemoteMake", &vRemoteMake},
      {"vUploads", &vUploads},           {"vDownloads", &vDownloads}};
  for (const auto& [name, list] : lists)
    if (*list)
      for (const std::string& entry : (*list)->items()) s.rows.push_back(std::string(name) + "|" + entry);
  OK = s.confirmOk;
  // A refusal leaves all lists as they were, and unchecked is ignored.
  if (!OK) return;
  for (const auto& [name, list] : lists) {
    if (!*list) continue;
    // Counts down because REMOVE shifts later items. With a, b, c and both b and c unchecked, 3
    // goes, then 2; counting up, c would slip to 2 and be skipped.
    for (int32_t i = (*list)->count(); i >= 1; --i)
      if (s.unchecked.count(std::string(name) + "|" + (*list)->ITEM(i))) (*list)->REMOVE(i);
  }
}

// ---- made by the stand-in dialog factory ----

namespace {
// The window is remembered when made, not when shown, and replaces the one before it.
ObjectRef makeFtpSyncWindow() {
  auto w = make<frm_InternetFTPSync>();
  ftpSyncStandIns().last = w;
  return w;
}
ObjectRef makeFtpSyncConfirm() { return make<frm_InternetFTPConfirm>(); }
// The constant exists for its initialiser: the comma expression registers both factories during
// static initialisation and then yields true.
const bool ftpSyncFormsRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_InternetFTPSync", &makeFtpSyncWindow),
     mdl_Dialog::hRegisterStandIn("frm_InternetFTPConfirm", &makeFtpSyncConfirm), true);
}  // namespace

namespace FtpSyncStandIns {
void abortAtTask(int32_t pTask) { ftpSyncStandIns().abortTask = pTask; }
// The answer stays in force for later confirmations on this thread until it is set again or reset.
void confirmAnswer(bool pOk, std::set<std::string> pUnchecked) {
  ftpSyncStandIns().confirmOk = pOk;
  ftpSyncStandIns().unchecked = std::move(pUnchecked);
}
// Refers to the live list, which the next confirmation clears and refills; copy it to compare two
// runs.
const std::vector<std::string>& confirmRows() { return ftpSyncStandIns().rows; }
int32_t confirmShown() { return ftpSyncStandIns().confirmShown; }
Ref<frm_InternetFTPSync> lastWindow() { return ftpSyncStandIns().last; }
// Restores the defaults, including a confirmation that answers yes, and lets go of the last
// window.
void reset() { ftpSyncStandIns() = FtpSyncStandInState{}; }
}  // namespace FtpSyncStandIns

}  // namespace zrv::stavik
