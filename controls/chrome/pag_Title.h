// The title strip's property page ("Symbol"): its icon, as a library path (typed, picked from the
// standard icons or chosen in the icon dialog) or as a picture file. A picture file is applied
// until the user picks, types or clears a library icon or the selection changes; then the path
// applies again (so a later choice is never overwritten by an earlier file).
#pragma once

#include <string>

#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Title : public PannelPageBase {
  ZRV_OBJECT(pag_Title)
 public:
  pag_Title();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  void PropertyPage_EditProperty(const std::string& PropertyName) override;

  void iconFileClicked();
  // What a chosen icon file does ("" is a cancelled dialog: nothing).
  void useIconFile(const std::string& pFile);
  void iconLibraryClicked();
  const std::string& pictureFile() const { return pictureFile_; }

 private:
  std::string pictureFile_;
  bool settingText_ = false;
};

}  // namespace zrv::kavrin
