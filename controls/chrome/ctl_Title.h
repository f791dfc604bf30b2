// The heading strip of a dialog ("ZRV_Kavrin.ctl_Title"): an icon at the left, a bold title and a
// smaller description below it (both markup, links allowed) on a horizontal fade from BorderColor
// to BackColor, closed by a black line. It places itself at the top of the area the form's docked
// bars leave free, one pixel wider than that area, and with FixedHeight 50 pixels high, at every
// paint.
//
// A link opens through the desktop ("HTTP://", "MAILTO:") or goes to the form's executor as a
// script; the pointer shows the hand only over links. The icon's path, picture and size live in an
// image control of the strip's own (icon(), a "ZRV_Kavrin.ctl_Image" made by class name, as the
// picture controls lie above this folder), which the strip reads late-bound and draws from; an icon
// path and a picture exclude each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/mdl_DrawButton.h"

namespace zrv::kavrin {

class ctl_Title : public ChromeControl {
  ZRV_OBJECT(ctl_Title)
 public:
  ctl_Title();

  bool FixedHeight() const { return fixedHeight_; }
  void letFixedHeight(bool pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  std::string Title() const { return title_; }
  void letTitle(const std::string& pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  ObjectRef PICTUREICONPIC() const;
  void setPICTUREICONPIC(const ObjectRef& pValue);
  std::string PICTUREICON() const;
  void letPICTUREICON(const std::string& pValue);
  void POSITION();

  // The icon child (Nothing when the image class is not loaded) and its place in the strip (twips).
  const ObjectRef& icon() const { return icon_; }
  struct Place {
    double left = 60, top = 60, width = 480, height = 480;
  };
  const Place& iconPlace() const { return iconPlace_; }
  const std::vector<LinkArea>& links() const { return links_; }
  int32_t moves() const { return moves_; }
  // Where the title block started at the last paint (twips), for the layout's tests.
  double titleTop() const { return titleTop_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

 private:
  void changed(const char* key);
  std::string linkAt(float X, float Y) const;

  ObjectRef icon_;
  Place iconPlace_;
  std::vector<LinkArea> links_;
  bool fixedHeight_ = true;
  int32_t borderColor_ = 0;
  int32_t backColor_ = 0;
  std::string title_;
  std::string text_;
  bool positioning_ = false;
  int32_t moves_ = 0;
  double titleTop_ = 0;
};

}  // namespace zrv::kavrin
