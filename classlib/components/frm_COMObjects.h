// The component manager window, "Komponenten": on the left the group tree of the store (the
// installed components under "Lokal" with a branch for every node path the cached descriptions
// name, the root of drive C under "Server", and the trash), on the right the component list of the
// group clicked and the details panel of the selected component (the shared frame of
// ComListWindow). The operations object opens it: modally with its own instance, or its kept
// instance without waiting.
//
// Tree keys are the chain of trimmed, upper-cased folder names from the root, each followed by
// "\"; the first text added under a key stays. The tree only grows while the window is open.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/components/ComListWindow.h"
#include "platform/forms/Menu.h"
#include "platform/forms/TreeView.h"

namespace zrv::stavik {

class frm_COMObjects : public ComListWindow {
  ZRV_OBJECT(frm_COMObjects)
 public:
  frm_COMObjects();

  // Refills the component list for the group selected in the tree.
  void UPDATE() override;
  // "VIEW.MODE" (pValue1: the list's view style) and "UPDATE" (tree, list and details); the texts
  // are compared exactly, others do nothing.
  void COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
               const Variant& pValue3, const Variant& pValue4) override;

  forms::TreeView& trv_Groups() { return control<forms::TreeView>("trv_Groups"); }
  forms::Menu& mnu_File() { return control<forms::Menu>("mnu_File"); }
  forms::Menu& mnu_FileQuit() { return control<forms::Menu>("mnu_FileQuit"); }

 protected:
  forms::Control& leftControl() override { return trv_Groups(); }
  void fillWindow() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void hFillGroups();
  void hDirAdd(const std::string& pPath, const std::string& pIcon, const Ref<forms::Node>& pParent);
  void hFillList();
};

}  // namespace zrv::stavik
