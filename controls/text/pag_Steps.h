// The side bar's property page: its category list in a list view (text and key), with add, edit,
// delete, separator, up and down on a working copy of the first selected bar's list
// (ButtonListPage); an apply copies the whole copy into every selected bar and has each rebuild
// its buttons. A single entry is edited in the library's category editor (frm_ControlsCat).
#pragma once

#include <cstdint>
#include <string>

#include "controls/buttons/ButtonListPage.h"

namespace zrv::kavrin {

class pag_Steps : public ButtonListPage {
  ZRV_OBJECT(pag_Steps)
 public:
  pag_Steps();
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
  static constexpr const char* kLibraryEditor = "ZRV_Kavrin.frm_ControlsCat";
};

}  // namespace zrv::kavrin
