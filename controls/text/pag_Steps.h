// The side bar's property page: its category list in a list view (text and key), with add, edit,
// delete, separator, up and down. The page edits a working copy of the first selected bar's list;
// the list buttons change only that copy and mark the page changed, and an apply copies the whole
// copy into every selected bar and has each rebuild its buttons. A single entry is edited in the
// library's category editor (frm_ControlsCat), shown modally with the entry in its vButton; its
// vOK says whether it was confirmed. A moved entry stays selected.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/foundation/pag_Pannel.h"

namespace zrv::forms {
class ListView;
}

namespace zrv::kavrin {

class pag_Steps : public PannelPageBase {
  ZRV_OBJECT(pag_Steps)
 public:
  pag_Steps();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;

  // Refills the list view from the working list and selects the item that was selected, moved by
  // pOffset.
  void hFillList(int32_t pOffset);

  void addClicked();
  void editClicked();
  void deleteClicked();
  void separatorClicked();
  void upClicked();
  void downClicked();

  Ref<stavik::cls_CmdBarButtons> workingList();
  forms::ListView& listView();

  // The class of the entry editor (tests put a scripted editor in its place).
  static std::string& editorClass();

 private:
  // The number in the selected item's tag (0 and the error box when none is selected).
  int32_t selectedEntry();
  // Shows the editor for pEntry; whether it was confirmed.
  bool edit(const Ref<stavik::cls_CmdBarButton>& pEntry);
  void swap(int32_t a, int32_t b);
  void listEdited(int32_t offset);

  Ref<stavik::cls_CmdBarButtons> list_;
};

}  // namespace zrv::kavrin
