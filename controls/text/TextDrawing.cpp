/*
 * Copies a control's drawn image to its window through a device context it borrows and gives back
 * itself.
 */
#include "controls/text/TextDrawing.h"

#include "platform/forms/UserControl.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

void showDrawnImage(forms::UserControl& control) {
  const user::HWND h = control.window();
  if (h == 0) return;
  const user::HDC dc = user::GetDC(h);
  if (dc == 0) return;
  control.drawSurface().paint(dc);
  user::ReleaseDC(h, dc);
}

}  // namespace zrv::kavrin
