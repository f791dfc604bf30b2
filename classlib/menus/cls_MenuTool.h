// Opens popup menus and builds menus from arrays.
//
// The show operations open a new menu window (frm_DialogMenu) for a cls_Menu tree, at a point
// (EXECUTE: pushed back inside the monitor; EXECUTEPOINT: flipped to the other side of the point)
// or beside a rectangle (EXECUTEAREA), wait on the thread's event loop until it closes and return
// the chosen identifier, the chosen entry's position as text when its identifier is empty, or ""
// when the menu was closed without a choice. Coordinates are screen twips; -1 takes the pointer's
// position less 5 pixels. A show while another show of the same tool waits (from a timer, say)
// returns "" at once. A window that cannot be shown modeless (a modal form is up) is shown
// modally; one that opens in neither way ends the wait with "".
//
// MANUALARROUND opens such a window beside a rectangle and returns it without waiting and
// without the busy guard; the menu window opens its submenus this way.
//
// BUILD turns an array into a menu: a text "Caption | ID | Enabled | Visible | Checked | Symbol"
// (fields trimmed, all but the caption optional; a flag counts when its leading number is not 0)
// is an entry, an object the submenu of the entry before it (its children are added as copies).
// Errors 1000 "BUILD": an object before any entry, an element that is neither text nor object,
// more than six fields.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/menus/cls_Menu.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class frm_DialogMenu;

class cls_MenuTool : public Object {
  ZRV_OBJECT(cls_MenuTool)
 public:
  std::string EXECUTE(const Ref<cls_Menu>& pMenu, int32_t pX = -1, int32_t pY = -1, const ObjectRef& pBanner = nullptr);
  std::string EXECUTEPOINT(const Ref<cls_Menu>& pMenu, int32_t pX = -1, int32_t pY = -1,
                           const ObjectRef& pBanner = nullptr);
  std::string EXECUTEAREA(const Ref<cls_Menu>& pMenu, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                          const ObjectRef& pBanner = nullptr);
  ObjectRef MANUALARROUND(const Ref<cls_Menu>& pMenu, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                          const ObjectRef& pBanner = nullptr);
  Ref<cls_Menu> BUILD(Variant& rEntries);

  // Whether a show operation of this tool waits for its window.
  bool busy() const { return busy_; }

 private:
  std::string show(const Ref<frm_DialogMenu>& window);
  bool busy_ = false;
};

namespace mdl_Global {
// The calling thread's shared menu tool.
Ref<cls_MenuTool> hMenu();
}  // namespace mdl_Global

}  // namespace zrv::stavik
