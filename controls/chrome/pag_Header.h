// The header's property page ("Header"): the header picture (a file) with its alignment and
// offsets, the icon (a library path or a picture file) with its factor, cache and frame, the logo
// switch, the animation and the fade design. Chosen files stay in the page until the selection
// changes, so each apply loads them again. Applying writes through the header's setters in a fixed
// order and stops at the first failure (a file that is no picture, a control that is no header);
// the writes before it stay.
#pragma once

#include <string>

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Header : public PannelPageBase {
  ZRV_OBJECT(pag_Header)
 public:
  pag_Header();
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
  const std::string& headerFile() const { return headerFile_; }
  const std::string& iconFile() const { return iconFile_; }

 private:
  std::string headerFile_;
  std::string iconFile_;
};

}  // namespace zrv::kavrin
