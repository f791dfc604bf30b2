// The splash control's property page ("Splash"): the header picture (a file) with its alignment
// and offsets, the logo switch, and the icon as a library path or a picture file with its factor
// and cache switch. It talks to the splash's own members without a guard: a picture file that
// does not load, or a selected control that is no splash, ends the apply or the selection change
// with the error, which the designer shows.
//
// Applying sets the picture from a chosen icon file first and then the path: choosing a file
// empties the path box, so the file's picture stays, and a path entered after it replaces the
// picture. Chosen files are applied until the selection changes.
#pragma once

#include <string>

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Splash : public PannelPageBase {
  ZRV_OBJECT(pag_Splash)
 public:
  pag_Splash();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  void PropertyPage_EditProperty(const std::string& PropertyName) override;

  void pictureFileClicked();
  void iconFileClicked();
  void iconLibraryClicked();
  // What a chosen file does ("" is a cancelled dialog: nothing).
  void useHeaderFile(const std::string& pFile);
  void useIconFile(const std::string& pFile);
  const std::string& headerFile() const { return vHeaderFile_; }
  const std::string& iconFile() const { return vIconPicFile_; }

 private:
  std::string vHeaderFile_;
  std::string vIconPicFile_;
};

}  // namespace zrv::kavrin
