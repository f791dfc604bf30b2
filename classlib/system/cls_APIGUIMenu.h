// Menu helpers (the window functions' MENU): the check-mark size, a picture beside a menu item,
// redrawing a menu bar, the menu of a form and a submenu. Holds no state of its own.
//
// ICON keeps each bitmap it makes for as long as the process runs, so a menu never
// shows a bitmap that is gone. The bitmaps are the check-mark size in pixels (the hidden resource
// form that keeps them on the platform sized them in its twips, which made them a fraction of a
// pixel), and the whole picture is stretched into them.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIGUIMenu : public Object {
  ZRV_OBJECT(cls_APIGUIMenu)
 public:
  // The upper 16 bits of the check-mark dimensions (its height).
  int32_t ICONSIZEX();
  // The lowest 8 bits of the same value (its width).
  int32_t ICONSIZEY();
  // The picture drawn on pPictureBox (its IMAGE, which becomes its PICTURE) as the unchecked
  // bitmap of the item at pPosition; nothing is reported.
  void ICON(int32_t pMenuHWND, int32_t pPosition, const ObjectRef& pPictureBox);
  void REDRAW(int32_t pMenuBarHWND);
  // The menu of the form's window (its hwnd), 0 when it has none.
  Variant MENUHWND(const ObjectRef& pForm);
  Variant SUBMENU(int32_t pMenuHWND, int32_t pPosition);

  // How many menu bitmaps ICON keeps on this thread.
  static size_t keptBitmaps();
};

}  // namespace zrv::stavik
