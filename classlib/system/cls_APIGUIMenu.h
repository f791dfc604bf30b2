// Menu helpers (the window functions' MENU): the check-mark size, a picture beside a menu item,
// redrawing a menu bar, the menu of a form and a submenu. Holds no state of its own.
//
// ICON draws each picture into a new pic_Menu element of the thread's hidden resource form
// (frm_ResourceGlobal), which keeps it loaded while the form lives, so a menu never shows a bitmap
// that is gone. The elements are the check-mark size in pixels (sized in twips from those numbers,
// they would be a fraction of a pixel), and the whole picture is stretched into them.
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
};

}  // namespace zrv::stavik
