// The etched line between groups of fields ("ZRV_Kavrin.ctl_Seperator"): two rows across the
// control when it is wider than high (shadow above highlight), else two columns down it (shadow
// left of highlight), drawn as a sunken edge whose ends lie outside the control.
//
// Version "2.0" (every new separator) keeps the line 2 pixels thick by resizing the control after
// each paint; "1.0" only draws. The version is stored under "Version" with the default "2.0" but
// read with the default "1.0": a new separator therefore stores no key and reads back as "1.0",
// after its size was stored with the form. Stored forms carry "1.0" and 30 twips and rely on it.
#pragma once

#include <string>

#include "controls/foundation/ControlContract.h"

namespace zrv::kavrin {

class ctl_Seperator : public ControlContract {
  ZRV_OBJECT(ctl_Seperator)
 public:
  ctl_Seperator();

  const std::string& version() const { return version_; }

  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;

 protected:
  void drawFace() override;

 private:
  std::string version_ = "2.0";
};

}  // namespace zrv::kavrin
