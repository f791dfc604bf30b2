// What the see-through text controls (label, balloon) need of their window beyond the control
// contract: a pass drawn while the window paints puts its picture on the screen itself, as the
// window checks off every other request for a paint made while it paints.
#pragma once

namespace zrv::forms {
class UserControl;
}

namespace zrv::kavrin {

// Copies the control's persistent image onto its window (clipped to the window's shape); nothing
// without a window.
void showDrawnImage(forms::UserControl& control);

}  // namespace zrv::kavrin
