// The component operations of a store: what a host program offers its user on the store, and the
// selection the component windows hand over.
//
// The windows fill SELECTED (full paths of component files) and CURRENT and count themselves in
// VISIBLE; the operations read SELECTED and never change it. OVERVIEW and DEPENDENCIES show a
// window kept for later calls (closing it unloads it, the next call loads it again); DIALOG shows
// a manager window of its own, modally. Each window is shown with the centre as its PARENT.
// The kept windows live as long as this object; they reach their centre by a weak link, so
// keeping them makes no ownership cycle through the store.
//
// An operation prepares jobs in the queue folders and then runs the queue:
//   REMOVE     a removal job for each selected component
//   INSTALL    the chosen file, or every component file of the chosen folder, into the install queue
//   UPDATE     the same, only offers that are not installed or newer than the installed file; the
//              user is asked before the queue runs, and a "no" deletes exactly the copies this
//              call made (other queued jobs stay)
//   REDO       the trash copy of each selected component back into the install queue (installing
//              moves the current version to the trash, so a second REDO brings it back)
//   REANIMATE  each selected component's installed file into the install queue afresh
//   INFO       the description window of each selected component, then a count of the missing
// REMOVE, REDO and REANIMATE ask first and open the manager window when nothing is selected.
// Returning and installing afresh end with the refresh of the cache; adding and updating do so
// unless the caller turns it off. Steps are announced to the batch part of the progress object,
// problems go to its error list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::forms {
class Form;
}

namespace zrv::stavik {

class cls_COMCenter;
class cls_Collection;
class cls_Process;

enum enm_COMDialog : int32_t {
  ID_COMDialog_Manager = 1,
};

class cls_COMObjects : public Object {
  ZRV_OBJECT(cls_COMObjects)
 public:
  cls_COMObjects();
  ~cls_COMObjects() override;

  Ref<cls_COMCenter> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_COMCenter>& pValue) { parent_ = pValue; }
  // Component windows open on this centre.
  int32_t VISIBLE = 0;
  // Created empty on first use.
  Ref<cls_Collection> SELECTED();
  void setSELECTED(const Ref<cls_Collection>& pValue) { selected_ = pValue; }
  std::string CURRENT;

  void OVERVIEW();
  void REMOVE(const Ref<cls_Process>& pProcess);
  void INSTALL(const Ref<cls_Process>& pProcess, const std::string& pUpdateFileOrPath = "", bool pCacheCheck = true);
  void REDO(const Ref<cls_Process>& pProcess);
  void REANIMATE(const Ref<cls_Process>& pProcess);
  void INFO();
  void UPDATE(const Ref<cls_Process>& pProcess, const std::string& pUpdateFileOrPath = "", bool pCacheCheck = true);
  void DEPENDENCIES();
  // pTitle and pFlags are accepted and not used; every value of pDialogToShow shows the manager.
  void DIALOG(const std::string& pTitle = "", int32_t pDialogToShow = ID_COMDialog_Manager,
              const ObjectRef& pFlags = nullptr);

  // The windows kept by OVERVIEW and DEPENDENCIES, Nothing before the first call.
  Ref<forms::Form> managerWindow() const { return manager_; }
  Ref<forms::Form> dependencyWindow() const { return dependency_; }

 private:
  // Where INSTALL and UPDATE take their offers from.
  struct Source {
    bool chosen = false;  // false: cancelled or unsuitable, the operation ends
    bool folder = false;
    std::vector<std::string> offers;  // full paths
  };
  Source chooseSource(const Ref<cls_Process>& pProcess, const std::string& pUpdateFileOrPath, const char* pTitle);
  // The selection guard and the question "<start>n<end>"; false when the operation ends.
  bool guardAndAsk(const std::string& pQuestionStart, const std::string& pQuestionEnd);
  std::vector<std::string> selection();

  Ref<forms::Form> newManagerWindow();
  Ref<forms::Form> newDependencyWindow();
  // Sets the window's PARENT to the centre and shows it (modal: until it is closed).
  void showWindow(const Ref<forms::Form>& pWindow, bool pModal);

  WeakLink<cls_COMCenter> parent_;
  Ref<cls_Collection> selected_;
  Ref<forms::Form> manager_;
  Ref<forms::Form> dependency_;
};

}  // namespace zrv::stavik
