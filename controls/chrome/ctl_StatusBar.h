// The status strip that closes the bottom edge of a dialog ("ZRV_Kavrin.ctl_StatusBar"): one line
// of plain white text on a dark blue two-band fade, or, with no text, a narrow coloured edge. It
// docks itself to the bottom on every paint and sets its own height from its text (375 twips with
// text, 125 without; the same sizes in pixels on a form that measures in pixels). A click, its access key or a double click reach the form as events.
//
// With RamSensitive on, a machine with little memory gets a cheaper face: a raised system edge
// below 32 MB, a single black line below 16 MB. Its setters report nothing to the container, and
// a Resize draws only once the strip has been painted.
#pragma once

#include <string>

#include "controls/chrome/ChromeFrame.h"

namespace zrv::kavrin {

class ctl_StatusBar : public ChromeControl {
  ZRV_OBJECT(ctl_StatusBar)
 public:
  ctl_StatusBar();

  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  // Stores and draws; no notice to the container.
  void letRamSensitiveQuiet(bool pValue);

  Event<> DBLCLICK;

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_AccessKeyPress(int16_t KeyAscii) override;
  std::vector<std::string> propertyPages() const override;

  bool painted() const { return painted_; }

 protected:
  void drawFace() override;

 private:
  std::string text_;
  bool painted_ = false;
};

}  // namespace zrv::kavrin
