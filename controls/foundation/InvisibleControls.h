// What the two invisible controls (the executor and the retry queue) share: a form designer shows
// them as their 420 x 420-twip icon whatever size it gives them, and a running form does not show
// them at all (they have nothing to draw at run time).
#pragma once

namespace zrv::forms {
class UserControl;
}

namespace zrv::kavrin {

inline constexpr double kIconTwips = 420;

// Puts the control back to the icon's size when it has another; errors are ignored.
void keepIconSize(forms::UserControl& control);
// Hides the control when its form runs (not while it is designed).
void hideAtRunTime(forms::UserControl& control);

}  // namespace zrv::kavrin
