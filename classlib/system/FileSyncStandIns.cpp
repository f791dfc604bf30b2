// STAND-INS of the dialog library's synchronisation windows; see FileSyncStandIns.h.
#include "classlib/system/FileSyncStandIns.h"

#include <map>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "platform/Dispatch.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

// The names bound here let code that holds only an ObjectRef reach the members. They have to match
// the real window's spelling, because callers look them up as text.
ZRV_CLASS(frm_DialogFileSyncBar, kLibrary, ClassKind::NotCreatable, "") {
  c.field("VISIBLE", &frm_DialogFileSyncBar::VISIBLE);
  c.field("ValueMin", &frm_DialogFileSyncBar::ValueMin);
  c.field("ValueMax", &frm_DialogFileSyncBar::ValueMax);
  c.field("ValueCur", &frm_DialogFileSyncBar::ValueCur);
}

ZRV_CLASS(frm_DialogFileSyncRow, kLibrary, ClassKind::NotCreatable, "") {
  c.field("TEXT", &frm_DialogFileSyncRow::TEXT);
  c.method("SubItems", &frm_DialogFileSyncRow::SubItems, {"pIndex"});
  c.defaultMember("TEXT");
}

ZRV_CLASS(frm_DialogFileSyncRows, kLibrary, ClassKind::NotCreatable, "") {
  c.get("count", &frm_DialogFileSyncRows::count);
  c.get("ITEM", &frm_DialogFileSyncRows::ITEM, {"pIndex"});
  c.defaultMember("ITEM");
}

ZRV_CLASS(frm_DialogFileSyncList, kLibrary, ClassKind::NotCreatable, "") {
  c.get("ListItems", &frm_DialogFileSyncList::ListItems);
}

// `tasks` is left out on purpose of the bound names: it is no part of the window's protocol and is
// read through the C++ type.
ZRV_CLASS(frm_DialogFileSync, kLibrary, ClassKind::NotCreatable, "") {
  c.field("SYNCLOCALPATH", &frm_DialogFileSync::SYNCLOCALPATH);
  c.field("SYNCREMOTEPATH", &frm_DialogFileSync::SYNCREMOTEPATH);
  c.field("SYNCBASE", &frm_DialogFileSync::SYNCBASE);
  c.field("SYNCOPTIONS", &frm_DialogFileSync::SYNCOPTIONS);
  c.field("OK", &frm_DialogFileSync::OK);
  c.field("ABORT", &frm_DialogFileSync::ABORT);
  c.field("bar_ProgressSub", &frm_DialogFileSync::bar_ProgressSub);
  c.field("bar_ProgressStep", &frm_DialogFileSync::bar_ProgressStep);
  c.field("lst_Errors", &frm_DialogFileSync::lst_Errors);
  c.field("lst_Log", &frm_DialogFileSync::lst_Log);
  c.method("SHOW", &frm_DialogFileSync::SHOW, {opt("pModal", 0)});
  c.method("UNLOAD", &frm_DialogFileSync::UNLOAD);
  c.method("SHOWTASK", &frm_DialogFileSync::SHOWTASK, {"pStep"});
  c.method("PROGRESS", &frm_DialogFileSync::PROGRESS, {"pCur", "pMax"});
  c.method("LOG", &frm_DialogFileSync::LOG, {"pAction"});
  c.method("LOGERROR", &frm_DialogFileSync::LOGERROR, {"pConcerns", "pMessage", "pAction"});
}

ZRV_CLASS(frm_DialogFileSyncConfirm, kLibrary, ClassKind::NotCreatable, "") {
  c.field("vLocalDelete", &frm_DialogFileSyncConfirm::vLocalDelete);
  c.field("vLocalDeltree", &frm_DialogFileSyncConfirm::vLocalDeltree);
  c.field("vLocalMake", &frm_DialogFileSyncConfirm::vLocalMake);
  c.field("vRemoteDelete", &frm_DialogFileSyncConfirm::vRemoteDelete);
  c.field("vRemoteDeltree", &frm_DialogFileSyncConfirm::vRemoteDeltree);
  c.field("vRemoteMake", &frm_DialogFileSyncConfirm::vRemoteMake);
  c.field("vUploads", &frm_DialogFileSyncConfirm::vUploads);
  c.field("vDownloads", &frm_DialogFileSyncConfirm::vDownloads);
  c.field("OK", &frm_DialogFileSyncConfirm::OK);
  c.method("SHOW", &frm_DialogFileSyncConfirm::SHOW, {opt("pModal", 0)});
  c.method("UNLOAD", &frm_DialogFileSyncConfirm::UNLOAD);
}

namespace {

// An abortTask of 0 matches no task, since tasks count from 1. `last` holds a reference, so the
// window outlives its run until another is made or reset is called.
struct SyncStandInState {
  int32_t abortTask = 0;
  int32_t abortAfter = 0;
  bool confirmOk = true;
  std::set<std::string> unchecked;
  int32_t confirmShown = 0;
  Ref<frm_DialogFileSync> last;
};

// Each thread has its own state, so a test must steer on the thread that will show the windows.
// The reference returned is to that state, not to a copy.
SyncStandInState& syncStandIns() {
  thread_local ThreadObject<SyncStandInState> state;
  return *state;
}

}  // namespace

// ---- dialog front ----

// ---- lists ----

std::string frm_DialogFileSyncRow::SubItems(int32_t pIndex) {
  // Sub-items count from 1, so index 1 reads sub[0]. An index out of range gives an empty text,
  // unlike ITEM below, which raises an error.
  return pIndex >= 1 && static_cast<size_t>(pIndex) <= sub.size() ? sub[static_cast<size_t>(pIndex) - 1]
                                                                    : std::string();
}

Ref<frm_DialogFileSyncRow> frm_DialogFileSyncRows::ITEM(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) raise(err::Subscript);
  return rows[static_cast<size_t>(pIndex) - 1];
}

// The row object is made with the list, so ListItems can be read before any row was added.
frm_DialogFileSyncList::frm_DialogFileSyncList() : items_(make<frm_DialogFileSyncRows>()) {}

// The first column becomes TEXT and the rest become sub-items: {"A", "B", "C"} gives TEXT "A",
// SubItems(1) "B" and SubItems(2) "C".
void frm_DialogFileSyncList::addRow(std::vector<std::string> columns) {
  auto row = make<frm_DialogFileSyncRow>();
  if (!columns.empty()) row->TEXT = columns.front();
  for (size_t i = 1; i < columns.size(); ++i) row->sub.push_back(std::move(columns[i]));
  items_->rows.push_back(std::move(row));
}

// ---- progress window ----

frm_DialogFileSync::frm_DialogFileSync()
    : bar_ProgressSub(make<frm_DialogFileSyncBar>()),
      bar_ProgressStep(make<frm_DialogFileSyncBar>()),
      lst_Errors(make<frm_DialogFileSyncList>()),
      lst_Log(make<frm_DialogFileSyncList>()) {}

void frm_DialogFileSync::SHOW(int32_t /*pModal*/) {
  if (painted_) return;
  // Set before the call, so that a SHOW arriving while the work runs returns at once instead of
  // starting a second run.
  painted_ = true;
  // The first paint: the work runs inside the window through the thread's shared file tool.
  std::vector<Variant> args{Variant(SYNCLOCALPATH), Variant(SYNCREMOTEPATH), Variant(SYNCBASE),
                            Variant(SYNCOPTIONS)};
  // The call blocks until the run is over, so OK is final when SHOW returns. The four SYNC values
  // must be set beforehand; if the call throws, OK keeps its earlier value.
  OK = dispatch::call(Services::get("FILE"), "SYNC", CallKind::Method, args).toBool();
}

// Nothing is released, so the log and error rows can still be read after the window was closed.
void frm_DialogFileSync::UNLOAD() {}

void frm_DialogFileSync::SHOWTASK(int32_t pStep) {
  tasks.push_back(pStep);
  // PROGRESS calls are counted per task, so the count starts again with each task shown.
  progressInTask_ = 0;
  SyncStandInState& s = syncStandIns();
  // Only the flag is raised; the running work has to look at ABORT and stop by itself.
  if (s.abortTask == pStep && s.abortAfter == 0) ABORT = true;
}

void frm_DialogFileSync::PROGRESS(int32_t& pCur, int32_t& pMax) {
  if (bar_ProgressStep->ValueMax != pMax) bar_ProgressStep->ValueMax = pMax;
  bar_ProgressStep->ValueCur = pCur;
  // With abortAtTask(4, 2), SHOWTASK(4) leaves ABORT alone, the first PROGRESS counts 1, and the
  // second counts 2 and sets it. The test for empty `tasks` protects back() when PROGRESS comes
  // before any SHOWTASK.
  ++progressInTask_;
  SyncStandInState& s = syncStandIns();
  if (!tasks.empty() && s.abortTask == tasks.back() && s.abortAfter > 0 && progressInTask_ >= s.abortAfter)
    ABORT = true;
}

// The first column stays empty, so the action is found in SubItems(1).
void frm_DialogFileSync::LOG(const std::string& pAction) { lst_Log->addRow({"", pAction}); }

void frm_DialogFileSync::LOGERROR(const std::string& pConcerns, const std::string& pMessage,
                                  const std::string& pAction) {
  lst_Errors->addRow({pConcerns, pMessage, pAction});
}

// ---- confirmation window ----

void frm_DialogFileSyncConfirm::SHOW(int32_t /*pModal*/) {
  SyncStandInState& s = syncStandIns();
  // Counted before the answer is looked at, so a refused confirmation counts too.
  ++s.confirmShown;
  OK = s.confirmOk;
  // A refusal leaves all eight lists as they were handed in.
  if (!OK) return;
  // Unchecked rows leave their lists, each list walked from its last entry to its first.
  const std::pair<const char*, Ref<cls_Collection>*> lists[] = {
      {"DTL", &vLocalDeltree}, {"DTR", &vRemoteDeltree}, {"DL", &vLocalDelete}, {"DR", &vRemoteDelete},
      {"MKL", &vLocalMake},    {"MMR", &vRemoteMake},    {"UP", &vUploads},     {"DOWN", &vDownloads}};
  // The table points at the window's own members, so removals act on the collections the window
  // was given, not on copies.
  for (const auto& [code, list] : lists) {
    if (!*list) continue;
    // Going backwards keeps the index valid: removing entry 3 of 4 moves only the old entry 4,
    // which was already tested.
    for (int32_t i = (*list)->count(); i >= 1; --i) {
      // The key is compared exactly, including case: "UP|a.txt" does not uncheck "UP|A.txt".
      if (s.unchecked.count(std::string(code) + "|" + (*list)->ITEM(i))) (*list)->REMOVEKEEPORDER(i);
    }
  }
}

// ---- made by the stand-in dialog factory ----

namespace {
ObjectRef makeFileSyncWindow() {
  auto w = make<frm_DialogFileSync>();
  // Remembered on creation, so lastWindow also finds a window that was never shown.
  syncStandIns().last = w;
  return w;
}
ObjectRef makeFileSyncConfirm() { return make<frm_DialogFileSyncConfirm>(); }
// The comma expression runs both registrations while static objects are initialised, so no
// explicit set-up call is needed; the constant exists only to trigger them.
const bool fileSyncFormsRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogFileSync", &makeFileSyncWindow),
     mdl_Dialog::hRegisterStandIn("frm_DialogFileSyncConfirm", &makeFileSyncConfirm), true);
}  // namespace

namespace FileSyncStandIns {
void abortAtTask(int32_t pTask, int32_t pProgressCalls) {
  syncStandIns().abortTask = pTask;
  syncStandIns().abortAfter = pProgressCalls;
}
// The new set replaces the earlier one completely; calling without it checks every row again.
void confirmAnswer(bool pOk, std::set<std::string> pUnchecked) {
  syncStandIns().confirmOk = pOk;
  syncStandIns().unchecked = std::move(pUnchecked);
}
int32_t confirmShown() { return syncStandIns().confirmShown; }
Ref<frm_DialogFileSync> lastWindow() { return syncStandIns().last; }
// Besides the steering values, this clears the shown count and lets go of the last window, so read
// those first.
void reset() { syncStandIns() = SyncStandInState{}; }
}  // namespace FileSyncStandIns

}  // namespace zrv::stavik
