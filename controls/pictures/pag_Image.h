// The image control's property page ("Image"): the icon as a library path (typed, picked from the
// standard icons or chosen in the icon dialog) or as a picture file, the scale factor ("," and "."
// alike), the cache and memory switches. It reads the first selected control and writes every
// selected one by member name, ignoring every error, so it serves any control with members of
// these names.
//
// Applying sets the path first and then, when a file was chosen, the picture, which empties the
// path. A chosen file is applied until the user picks, types or clears a library icon or the
// selection changes; then the path applies again, so a later choice is never overwritten by an
// earlier file.
#pragma once

#include <string>

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Image : public PannelPageBase {
  ZRV_OBJECT(pag_Image)
 public:
  pag_Image();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  void PropertyPage_EditProperty(const std::string& PropertyName) override;

  void iconFileClicked();
  // What a chosen icon file does ("" is a cancelled dialog: nothing).
  void useIconFile(const std::string& pFile);
  void iconLibraryClicked();
  const std::string& iconFile() const { return vIconPicFile_; }

 private:
  std::string vIconPicFile_;
  bool settingText_ = false;
};

}  // namespace zrv::kavrin
