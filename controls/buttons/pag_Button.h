// The button's two property pages. Both read the first selected control and write every selected
// control, by member name only, each member under its own guard, so any control with members of
// these names can be edited.
//
// pag_Button ("Aussehen"): border switches, style and fill, the back picture and the icon (a file
// or a library path each), the icon's factor, position and cache switch. A file chosen with a file
// button stays in the page until the selection changes; choosing an icon file empties the icon
// path, so the loaded icon survives the apply, while a back-picture file does not empty its path
// (a path left there clears the loaded picture again at the apply). The "Focus" box reads and
// writes BorderFocus, which a button does not have: it has no effect on one.
//
// pag_Button2 ("Text && Spezial"): caption, outline, alignment, the two drop switches (coupled:
// "Geteilt" ticks "Dropflaeche", unticking "Dropflaeche" unticks "Geteilt"), RamSensitive and the
// script.
#pragma once

#include <string>

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Button : public PicturePageBase {
  ZRV_OBJECT(pag_Button)
 public:
  pag_Button();
};

class pag_Button2 : public PannelPageBase {
  ZRV_OBJECT(pag_Button2)
 public:
  pag_Button2();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
};

}  // namespace zrv::kavrin
