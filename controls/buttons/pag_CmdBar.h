// The command bar's property page: the layout, the status text, the five standard-button switches
// and the free button list. The page edits a working copy of the first selected bar's list; its
// list buttons (add, edit, delete, separator, up, down) change only that copy and mark the page
// changed, and an apply copies the whole copy into every selected bar and tells each bar that its
// list changed (ButtonListPage). A single entry is edited in the library's button editor
// (frm_ControlsButton). The "Navigator" box is shown but neither read nor written.
#pragma once

#include <cstdint>
#include <string>

#include "controls/buttons/ButtonListPage.h"

namespace zrv::kavrin {

class pag_CmdBar : public ButtonListPage {
  ZRV_OBJECT(pag_CmdBar)
 public:
  pag_CmdBar();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;

  // The class of the entry editor (tests put a scripted editor in its place).
  static std::string& editorClass();

 protected:
  std::string editorName() const override { return editorClass(); }
  ObjectRef libraryEditor() const override;
  std::string libraryEditorName() const override { return kLibraryEditor; }

 private:
  static constexpr const char* kLibraryEditor = "ZRV_Kavrin.frm_ControlsButton";
};

}  // namespace zrv::kavrin
