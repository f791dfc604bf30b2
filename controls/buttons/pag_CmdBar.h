// The command bar's property page: the layout, the status text, the five standard-button switches
// and the free button list. The page edits a working copy of the first selected bar's list; its
// list buttons (add, edit, delete, separator, up, down) change only that copy and mark the page
// changed, and an apply copies the whole copy into every selected bar and tells each bar that its
// list changed. A single entry is edited in the library's button editor (frm_ControlsButton),
// shown modally with the entry in its vButton; its vOK says whether it was confirmed. The
// "Navigator" box is shown but neither read nor written.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/foundation/pag_Pannel.h"

namespace zrv::forms {
class ListView;
}

namespace zrv::kavrin {

class pag_CmdBar : public PannelPageBase {
  ZRV_OBJECT(pag_CmdBar)
 public:
  pag_CmdBar();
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
