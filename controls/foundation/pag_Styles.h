// The "Styles" property page of every control with style methods: the style files of the first
// selected control's class in the user's style folder, with their size and date, and buttons to
// save a new style, load or delete the selected one and choose the folder. Without a folder the
// list is hidden and only the folder button works; for a control without style methods Save and
// Load stay disabled.
//
// A style name joins a path, so names holding "\", "/", ":" or "..", or empty after trimming, are
// refused with an error box. Save and load errors show with their text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/forms/ListView.h"
#include "platform/forms/PropertyPage.h"

namespace zrv::kavrin {

class pag_Styles : public forms::PropertyPage {
  ZRV_OBJECT(pag_Styles)
 public:
  pag_Styles();

  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;

  // The buttons' and the list's actions (the page connects them to their Click and DblClick).
  void saveClicked();
  void loadClicked();
  void deleteClicked();
  void folderClicked();

  // Re-reads the folder and the files of the selected class.
  void rebuildList();
  forms::ListView& lst_Styles();
  // A button by its page-local name ("but_Save", "but_Load", "but_Delete", "but_URL").
  forms::Control& button(const char* name);
  // The style file name for pName, or "" (with the error shown) for a refused name.
  std::string styleFile(const std::string& pName);

 private:
  bool hasStyleMethods() const;

  forms::ListView* list_ = nullptr;
  std::vector<std::pair<std::string, forms::Control*>> buttons_;
  std::string folder_;
  std::string extension_;
  std::vector<ScopedConnection> own_;
};

}  // namespace zrv::kavrin
