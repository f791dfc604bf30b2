/*
 * Holds a control at a fixed icon size and hides it while the program runs.
 */
#include "controls/foundation/InvisibleControls.h"

#include <exception>

#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

void keepIconSize(forms::UserControl& control) {
  try {
    // A control already at icon size is left alone.
    if (control.widthTwips() != kIconTwips || control.heightTwips() != kIconTwips)
      control.setTwipRect(control.leftTwips(), control.topTwips(), kIconTwips, kIconTwips);
  } catch (const std::exception&) {
  }
}

void hideAtRunTime(forms::UserControl& control) {
  if (control.Ambient()->UserMode()) control.setVisible(false);
}

}  // namespace zrv::kavrin
