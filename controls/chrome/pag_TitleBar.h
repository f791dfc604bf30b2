// The title bar's property page ("Aussehen"): height class and look, the text with its outline and
// alignment, the icon (a library path or a picture file) with its factor, side and cache switch,
// the background picture (a library path or a picture file), and the switches RamSensitive and
// DropButton. It shows the first selected bar and writes every selected one, field by field in a
// fixed order (a control that lacks a member skips that field). A chosen file stays in the page
// until the selection changes, so each apply loads it again; choosing an icon file empties the
// icon path, so the loaded icon survives the apply, while a background file leaves its path box
// as it is (a path there wins over the file).
#pragma once

#include <string>

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_TitleBar : public PannelPageBase {
  ZRV_OBJECT(pag_TitleBar)
 public:
  pag_TitleBar();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  void PropertyPage_EditProperty(const std::string& PropertyName) override;

  void iconFileClicked();
  void backFileClicked();
  void iconLibraryClicked();
  void backLibraryClicked();
  // What a chosen file does ("" is a cancelled dialog: nothing).
  void useIconFile(const std::string& pFile);
  void useBackFile(const std::string& pFile);
  const std::string& iconFile() const { return iconFile_; }
  const std::string& backFile() const { return backFile_; }

 private:
  void chooseLibraryIcon(const char* box);

  std::string iconFile_;
  std::string backFile_;
};

}  // namespace zrv::kavrin
