// The image control ("ZRV_Kavrin.ctl_Image") as far as the chrome and tab controls use it: an icon
// from the library's resources (PICTUREICON) or a picture object (PICTUREICONPIC), one excluding
// the other, scaled by PictureFactor and drawn centred, magenta see-through. PictureWidth and
// PictureHeight give the loaded picture's size after its factor, in twips; a click raises Click.
//
// Stand-in: the picture controls' own image control replaces it (docs/STANDINS.md).
#pragma once

#include <cstdint>
#include <string>

#include "controls/chrome/ChromeFrame.h"

namespace zrv::kavrin {

class ctl_Image : public ChromeControl {
  ZRV_OBJECT(ctl_Image)
 public:
  ctl_Image();

  std::string PICTUREICON() const { return pictureIcon_; }
  // A non-empty path drops the picture object.
  void letPICTUREICON(const std::string& pValue);
  ObjectRef PICTUREICONPIC() const { return picture_; }
  // A picture empties the path.
  void setPICTUREICONPIC(const ObjectRef& pValue);
  double PictureFactor() const { return factor_; }
  void letPictureFactor(double pValue);
  // The loaded picture's size times the factor, in twips (0 when nothing loads).
  double PictureWidth();
  double PictureHeight();
  // The picture the control shows: its object, or the icon loaded from the path; Nothing when
  // neither loads.
  ObjectRef shownPicture();

  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_Click() override;

 protected:
  void drawFace() override;

 private:
  std::string pictureIcon_;
  ObjectRef picture_;
  double factor_ = 1;
  std::string loadedPath_;
  ObjectRef loaded_;
};

}  // namespace zrv::kavrin
