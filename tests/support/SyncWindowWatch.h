// Follows the progress windows of the folder synchronisations that the headless test user is
// shown ("frm_DialogFileSync", "frm_InternetFTPSync"): per window the tasks as they are marked
// (read from the total bar at each repaint), and as the window closes its log and error rows, the
// step and sub-progress bars and the header's animation. It can press the window's abort command
// once a chosen task shows, as the user would (Alt+A); the question that follows is answered by
// the test user (its first button, Yes, unless the test queued another answer).
//
// It watches through DialogUser's watcher, so a program links tests/support/DialogUser.cpp (and
// watches again after DialogUser::reset only when rearmed).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Events.h"
#include "platform/forms/Form.h"
#include "tests/support/DialogUser.h"

namespace zrv::test {

class SyncWindowWatch {
 public:
  struct Run {
    std::string name;
    std::string remotePath;  // SYNCREMOTEPATH as the window was shown
    std::vector<int32_t> tasks;
    std::vector<std::string> log;
    std::vector<std::array<std::string, 3>> errors;
    bool subVisible = false;
    double stepCur = 0, stepMax = 0, subCur = 0, subMax = 0;
    bool animated = false;
    // The abort request as the window closed: its ABORT, or its FTP object's GLOBALABORT.
    bool abort = false;
    bool closed = false;
  };

  SyncWindowWatch() { rearm(); }
  // Watches again after DialogUser::reset, which forgets the watcher.
  void rearm() {
    DialogUser::watch([this](forms::Form& f) { seen(f); });
  }
  ~SyncWindowWatch() { DialogUser::watch(nullptr); }
  SyncWindowWatch(const SyncWindowWatch&) = delete;
  SyncWindowWatch& operator=(const SyncWindowWatch&) = delete;

  // Presses abort when the window marks that task (0: never).
  void abortAtTask(int32_t pTask) { abortTask_ = pTask; }

  const std::vector<Run>& runs() const { return runs_; }
  const Run& last() const {
    static const Run none;
    return runs_.empty() ? none : runs_.back();
  }
  // The last window's error rows as "concerns | message | action".
  std::vector<std::string> errorRows() const {
    std::vector<std::string> out;
    for (const auto& r : last().errors) out.push_back(r[0] + " | " + r[1] + " | " + r[2]);
    return out;
  }

 private:
  static bool isSyncWindow(const std::string& pName) {
    return pName == "frm_DialogFileSync" || pName == "frm_InternetFTPSync";
  }

  void seen(forms::Form& pForm) {
    if (!isSyncWindow(pForm.Name())) return;
    Run run;
    run.name = pForm.Name();
    run.remotePath = dispatch::get(pForm.self(), "SYNCREMOTEPATH").toString();
    runs_.push_back(std::move(run));
    const size_t index = runs_.size() - 1;
    forms::Form* form = &pForm;
    links_.emplace_back(pForm.Paint.connect([this, index, form] { painted(index, *form); }));
    links_.emplace_back(pForm.QueryUnload.connect([this, index, form](int16_t&, int16_t) { closing(index, *form); }));
  }

  static double number(const ObjectRef& pObject, const char* pMember) {
    return dispatch::get(pObject, pMember).toDouble();
  }

  void painted(size_t pIndex, forms::Form& pForm) {
    const ObjectRef total = dispatch::get(pForm.self(), "bar_ProgressTotal").toObject();
    const auto task = static_cast<int32_t>(number(total, "ValueCur"));
    Run& run = runs_[pIndex];
    if (task == 0 || (!run.tasks.empty() && run.tasks.back() == task)) return;
    run.tasks.push_back(task);
    if (task != abortTask_) return;
    // The click comes at the window's next turn of the message loop, as a user's would.
    const std::string name = pForm.Name();
    EventLoop::current().post([name] {
      for (forms::Form* f : forms::loadedForms())
        if (f->Name() == name) return DialogUser::pressAbort(*f);
    });
  }

  void closing(size_t pIndex, forms::Form& pForm) {
    Run& run = runs_[pIndex];
    const ObjectRef self = pForm.self();
    run.closed = true;
    run.log.clear();
    run.errors.clear();
    const ObjectRef logItems = dispatch::get(dispatch::get(self, "lst_Log").toObject(), "ListItems").toObject();
    for (int32_t i = 1; i <= dispatch::get(logItems, "Count").toLong(); ++i) {
      Variant at[] = {Variant(i)};
      const ObjectRef row = dispatch::get(logItems, "Item", at).toObject();
      Variant one[] = {Variant(int16_t{1})};
      run.log.push_back(dispatch::get(row, "SubItems", one).toString());
    }
    const ObjectRef errorItems = dispatch::get(dispatch::get(self, "lst_Errors").toObject(), "ListItems").toObject();
    for (int32_t i = 1; i <= dispatch::get(errorItems, "Count").toLong(); ++i) {
      Variant at[] = {Variant(i)};
      const ObjectRef row = dispatch::get(errorItems, "Item", at).toObject();
      Variant one[] = {Variant(int16_t{1})};
      Variant two[] = {Variant(int16_t{2})};
      run.errors.push_back({dispatch::get(row, "Text").toString(), dispatch::get(row, "SubItems", one).toString(),
                            dispatch::get(row, "SubItems", two).toString()});
    }
    const ObjectRef step = dispatch::get(self, "bar_ProgressStep").toObject();
    run.stepCur = number(step, "ValueCur");
    run.stepMax = number(step, "ValueMax");
    const ObjectRef sub = dispatch::get(self, "bar_ProgressSub").toObject();
    run.subVisible = dispatch::get(sub, "Visible").toBool();
    run.subCur = number(sub, "ValueCur");
    run.subMax = number(sub, "ValueMax");
    run.animated = dispatch::get(dispatch::get(self, "ctl_Header1").toObject(), "Animated").toBool();
    const ObjectRef ftp = dispatch::get(self, "FTP").toObject();
    run.abort = ftp ? dispatch::get(ftp, "GLOBALABORT").toBool() : dispatch::get(self, "ABORT").toBool();
  }

  std::vector<Run> runs_;
  std::vector<ScopedConnection> links_;
  int32_t abortTask_ = 0;
};

}  // namespace zrv::test
