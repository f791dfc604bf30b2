// What the command bar's page and the side bar's page share: a working copy of a button list
// (cls_CmdBarButtons) shown in a list view (text and key, the icons from an image list), and its
// six edits. Add, edit, delete, separator, up and down change only the copy and mark the page
// changed; a moved entry stays selected; the edits that need a selected row say so when there is
// none. An entry is edited in an editor form shown modally with the entry in its vButton, whose
// vOK says whether it was confirmed: the library's own editor is its thread's one instance, any
// other class named (tests put a scripted editor there) is made by name.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/foundation/pag_Pannel.h"

namespace zrv::forms {
class ListView;
}

namespace zrv::kavrin {

// Where the list inputs stand on a page (twips): the list view, the three buttons at its left
// (one column) and the three at its right (up, separator, down).
struct ButtonListLayout {
  float listLeft, listTop, listWidth, listHeight;
  float addTop, editTop, deleteTop;
  float upTop, sepTop, downTop;
};

class ButtonListPage : public PannelPageBase {
 public:
  // Refills the list view from the working list and selects the row that was selected, moved by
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

 protected:
  // The names of the list view and its image list, and the text shown without a selected row.
  ButtonListPage(const char* pListName, const char* pImagesName, const char* pNoSelection);
  void placeListInputs(const ButtonListLayout& pLayout);
  // The entry editor's class; the library's own (pLibraryEditor) is taken from its thread.
  virtual std::string editorName() const = 0;
  virtual ObjectRef libraryEditor() const = 0;
  virtual std::string libraryEditorName() const = 0;

 private:
  // The number in the selected row's tag (0 and the error box when none is selected).
  int32_t selectedEntry();
  bool edit(const Ref<stavik::cls_CmdBarButton>& pEntry);
  void swap(int32_t a, int32_t b);
  void listEdited(int32_t offset);

  const char* listName_;
  const char* imagesName_;
  const char* noSelection_;
  Ref<stavik::cls_CmdBarButtons> list_;
};

}  // namespace zrv::kavrin
