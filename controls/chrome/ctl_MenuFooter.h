// The thin strip under a form's menu bar ("ZRV_Kavrin.ctl_MenuFooter"): a vertical fade from the
// menu colour to the window colour closed by a one-pixel 3-D light line, so the menu bar runs
// into the window. It places itself at the top of the area the form's docked bars leave free and
// spans its width, at every paint (so it follows bars shown or hidden since); with FixedHeight it
// is 12 pixels high. No events, no pages.
#pragma once

#include <cstdint>

#include "controls/chrome/ChromeFrame.h"

namespace zrv::kavrin {

class ctl_MenuFooter : public ChromeControl {
  ZRV_OBJECT(ctl_MenuFooter)
 public:
  ctl_MenuFooter();

  bool FixedHeight() const { return fixedHeight_; }
  void letFixedHeight(bool pValue);
  int32_t BorderColor() const { return borderColor_; }
  void letBorderColor(int32_t pValue);
  int32_t BackColorValue() const { return backColor_; }
  void letBackColor(int32_t pValue);
  // Places the strip again (a form calls it after showing or hiding a docked bar).
  void POSITION();
  // How often POSITION moved the strip (tests).
  int32_t moves() const { return moves_; }

  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;

 protected:
  void drawFace() override;

 private:
  bool fixedHeight_ = true;
  int32_t borderColor_ = 0;
  int32_t backColor_ = 0;
  bool positioning_ = false;
  int32_t moves_ = 0;
};

}  // namespace zrv::kavrin
