// The property pages of the fade bar and the percent bar. Both read the first selected control and
// write every selected control by member name, each member under its own guard, so a control that
// lacks one is skipped; every edit marks the page changed.
//
// pag_Fadebar ("Fadebar"): style list, animation switch and the speed as an editable list; the
// speed is the number the text starts with, rounded ("2,5" gives 2, "abc" 0).
//
// pag_Percent ("Image"): the frame's shadow, style and outer switch, the back-picture path with a
// picker and a clear button, RamSensitive and the range (Min, Max, Current) in the user's number
// format. The style list runs from "0 - Kein Rahmen" to "80 - Gruppenrahmen", so a bar's own
// initial style 80 survives an apply; a style the list lacks shows the first entry.
#pragma once

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Fadebar : public PannelPageBase {
  ZRV_OBJECT(pag_Fadebar)
 public:
  pag_Fadebar();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
};

class pag_Percent : public PannelPageBase {
  ZRV_OBJECT(pag_Percent)
 public:
  pag_Percent();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
  // The picker's choice replaces the path; an empty choice keeps it.
  void backSelClicked();

 private:
  forms::Control& textField(const char* name, const char* caption, float left, float top);
};

}  // namespace zrv::kavrin
