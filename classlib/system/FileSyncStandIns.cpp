// STAND-INS of the dialog library's synchronisation windows and of the dialog front; see
// FileSyncStandIns.h.
#include "classlib/system/FileSyncStandIns.h"

#include <cstdio>
#include <map>

#include "classlib/Library.h"
#include "classlib/core/ErrorReport.h"
#include "classlib/core/Services.h"
#include "classlib/core/frm_DialogAccess.h"
#include "classlib/core/frm_DialogError.h"
#include "classlib/data/cls_Collection.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik {

namespace {
// An address inside the class library, for finding the library's own file.
void dialogModuleAnchor() {}
}  // namespace

ZRV_CLASS(cls_Dialog, kLibrary, ClassKind::NotCreatable, "") {
  c.method("ERRMSG", &cls_Dialog::ERRMSG, {opt("pText", ""), opt("pTitle", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("DONE", &cls_Dialog::DONE,
           {opt("pText", ""), opt("pTitle", ""), opt("pAskAgainShow", false), opt("pAskAgainID", ""), opt("pFlags")});
  c.method("TEXT", &cls_Dialog::TEXT,
           {opt("pText", ""), opt("pTitle", "Info:"), opt("pHelpHandler"), opt("pAskAgainShow", false),
            opt("pAskAgainID", ""), opt("pFlags")});
  c.method("ERRDEBUG", &cls_Dialog::ERRDEBUG,
           {"pErrorMessage", "pErrorCode", "pSource", "pModule", "pProc", "pInstruction", opt("pFlags")});
  c.method("ACCESS", &cls_Dialog::ACCESS, {opt("pText", ""), opt("pTitle", ""), opt("pIcon", ""), opt("pFlags")});
  c.method("MESSAGE", &cls_Dialog::MESSAGE,
           {"pText", "pButton", "pTitle", "pIcon", opt("pHelpHandler"), opt("pAskAgainShow", false),
            opt("pAskAgainID", ""), opt("pAskAgainSelect", 0), opt("pFlags")});
  c.method("CONFIRM", &cls_Dialog::CONFIRM,
           {opt("pText", ""), opt("pTitle", ""), opt("pIcon", ""), opt("pAskAgainShow", false), opt("pAskAgainID", ""),
            opt("pFlags")});
}
ZRV_SERVICE_STANDIN("DIALOG", cls_Dialog);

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

struct SyncStandInState {
  int32_t abortTask = 0;
  int32_t abortAfter = 0;
  bool confirmOk = true;
  std::set<std::string> unchecked;
  int32_t confirmShown = 0;
  bool quiet = false;
  Ref<frm_DialogFileSync> last;
};

SyncStandInState& syncStandIns() {
  thread_local SyncStandInState state;
  return state;
}

}  // namespace

// ---- dialog front ----

void cls_Dialog::record(const char* kind, const std::string& title, const std::string& text) {
  if (shown_.size() >= 200) shown_.erase(shown_.begin());
  shown_.push_back({kind, title, text});
  if (!syncStandIns().quiet) std::fprintf(stderr, "[%s] %s: %s\n", kind, toUtf8(title).c_str(), toUtf8(text).c_str());
}

void cls_Dialog::ERRMSG(const std::string& pText, const std::string& pTitle, const ObjectRef& /*pHelpHandler*/,
                        const ObjectRef& /*pFlags*/) {
  record("ERRMSG", pTitle, pText);
}
namespace {
int32_t& dialogMessageAnswer() {
  thread_local int32_t answer = 6;
  return answer;
}
}  // namespace

int32_t cls_Dialog::MESSAGE(const std::string& pText, int32_t& /*pButton*/, std::string& pTitle, Variant& /*pIcon*/,
                            const ObjectRef& /*pHelpHandler*/, bool /*pAskAgainShow*/,
                            const std::string& /*pAskAgainID*/, int32_t /*pAskAgainSelect*/,
                            const ObjectRef& /*pFlags*/) {
  record("MESSAGE", pTitle, pText);
  return dialogMessageAnswer();
}
int32_t cls_Dialog::CONFIRM(const std::string& pText, const std::string& pTitle, const Variant& /*pIcon*/,
                            bool /*pAskAgainShow*/, const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  record("CONFIRM", pTitle, pText);
  return dialogMessageAnswer();
}
void cls_Dialog::answerMessages(int32_t pAnswer) { dialogMessageAnswer() = pAnswer; }

void cls_Dialog::DONE(const std::string& pText, const std::string& pTitle, bool /*pAskAgainShow*/,
                      const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  record("DONE", pTitle, pText);
}
void cls_Dialog::TEXT(const std::string& pText, const std::string& pTitle, const ObjectRef& /*pHelpHandler*/,
                      bool /*pAskAgainShow*/, const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  record("TEXT", pTitle, pText);
}

int32_t cls_Dialog::ERRDEBUG(const std::string& pErrorMessage, int32_t pErrorCode, const std::string& pSource,
                             const std::string& pModule, const std::string& pProc, int32_t pInstruction,
                             const ObjectRef& /*pFlags*/) {
  try {
    if (!errorForm_) errorForm_ = make<frm_DialogError>();
  } catch (const Error&) {
    return 0;
  }
  // The window names the class library itself (this file's module), not the program using it.
  ErrorReport r;
  const app::Module library = app::moduleOf(reinterpret_cast<const void*>(&dialogModuleAnchor));
  r.application = fromUtf8(library.name);
  r.appPath = path::toWindows(library.hostFolder);
  r.code = std::to_string(pErrorCode);
  r.error = pErrorMessage;
  r.instruction = std::to_string(pInstruction);
  r.module = pModule;
  r.procedure = pProc;
  r.source = pSource;
  try {
    errorForm_->fill(r);
  } catch (const Error&) {
    // A label that cannot be set leaves the others; the window is shown all the same.
  }
  return errorForm_->showModal();
}

int32_t cls_Dialog::ACCESS(const std::string& /*pText*/, const std::string& /*pTitle*/, const std::string& /*pIcon*/,
                           const ObjectRef& /*pFlags*/) {
  return make<frm_DialogAccess>()->showModal();
}

// ---- lists ----

std::string frm_DialogFileSyncRow::SubItems(int32_t pIndex) {
  return pIndex >= 1 && static_cast<size_t>(pIndex) <= sub.size() ? sub[static_cast<size_t>(pIndex) - 1]
                                                                    : std::string();
}

Ref<frm_DialogFileSyncRow> frm_DialogFileSyncRows::ITEM(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) raise(err::Subscript);
  return rows[static_cast<size_t>(pIndex) - 1];
}

frm_DialogFileSyncList::frm_DialogFileSyncList() : items_(make<frm_DialogFileSyncRows>()) {}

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
  painted_ = true;
  // The first paint: the work runs inside the window through the thread's shared file tool.
  std::vector<Variant> args{Variant(SYNCLOCALPATH), Variant(SYNCREMOTEPATH), Variant(SYNCBASE),
                            Variant(SYNCOPTIONS)};
  OK = dispatch::call(Services::get("FILE"), "SYNC", CallKind::Method, args).toBool();
}

void frm_DialogFileSync::UNLOAD() {}

void frm_DialogFileSync::SHOWTASK(int32_t pStep) {
  tasks.push_back(pStep);
  progressInTask_ = 0;
  SyncStandInState& s = syncStandIns();
  if (s.abortTask == pStep && s.abortAfter == 0) ABORT = true;
}

void frm_DialogFileSync::PROGRESS(int32_t& pCur, int32_t& pMax) {
  if (bar_ProgressStep->ValueMax != pMax) bar_ProgressStep->ValueMax = pMax;
  bar_ProgressStep->ValueCur = pCur;
  ++progressInTask_;
  SyncStandInState& s = syncStandIns();
  if (!tasks.empty() && s.abortTask == tasks.back() && s.abortAfter > 0 && progressInTask_ >= s.abortAfter)
    ABORT = true;
}

void frm_DialogFileSync::LOG(const std::string& pAction) { lst_Log->addRow({"", pAction}); }

void frm_DialogFileSync::LOGERROR(const std::string& pConcerns, const std::string& pMessage,
                                  const std::string& pAction) {
  lst_Errors->addRow({pConcerns, pMessage, pAction});
}

// ---- confirmation window ----

void frm_DialogFileSyncConfirm::SHOW(int32_t /*pModal*/) {
  SyncStandInState& s = syncStandIns();
  ++s.confirmShown;
  OK = s.confirmOk;
  if (!OK) return;
  // Unchecked rows leave their lists, each list walked from its last entry to its first.
  const std::pair<const char*, Ref<cls_Collection>*> lists[] = {
      {"DTL", &vLocalDeltree}, {"DTR", &vRemoteDeltree}, {"DL", &vLocalDelete}, {"DR", &vRemoteDelete},
      {"MKL", &vLocalMake},    {"MMR", &vRemoteMake},    {"UP", &vUploads},     {"DOWN", &vDownloads}};
  for (const auto& [code, list] : lists) {
    if (!*list) continue;
    for (int32_t i = (*list)->count(); i >= 1; --i) {
      if (s.unchecked.count(std::string(code) + "|" + (*list)->ITEM(i))) (*list)->REMOVEKEEPORDER(i);
    }
  }
}

// ---- made by the stand-in dialog factory ----

namespace {
ObjectRef makeFileSyncWindow() {
  auto w = make<frm_DialogFileSync>();
  syncStandIns().last = w;
  return w;
}
ObjectRef makeFileSyncConfirm() { return make<frm_DialogFileSyncConfirm>(); }
const bool fileSyncFormsRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogFileSync", &makeFileSyncWindow),
     mdl_Dialog::hRegisterStandIn("frm_DialogFileSyncConfirm", &makeFileSyncConfirm), true);
}  // namespace

namespace FileSyncStandIns {
void abortAtTask(int32_t pTask, int32_t pProgressCalls) {
  syncStandIns().abortTask = pTask;
  syncStandIns().abortAfter = pProgressCalls;
}
void confirmAnswer(bool pOk, std::set<std::string> pUnchecked) {
  syncStandIns().confirmOk = pOk;
  syncStandIns().unchecked = std::move(pUnchecked);
}
int32_t confirmShown() { return syncStandIns().confirmShown; }
Ref<frm_DialogFileSync> lastWindow() { return syncStandIns().last; }
void setQuiet(bool pQuiet) { syncStandIns().quiet = pQuiet; }
void reset() {
  const bool quiet = syncStandIns().quiet;
  syncStandIns() = SyncStandInState{};
  syncStandIns().quiet = quiet;
}
}  // namespace FileSyncStandIns

}  // namespace zrv::stavik
