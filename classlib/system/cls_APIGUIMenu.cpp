// Menu helpers; see cls_APIGUIMenu.h.
#include "classlib/system/cls_APIGUIMenu.h"

#include <memory>

#include "classlib/Library.h"
#include "classlib/core/frm_ResourceGlobal.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// Hands out menu handles and check-mark sizes from the window layer and places a picture beside a
// menu item. Handles travel as plain 32-bit numbers, so the result of MENUHWND can be passed to
// SUBMENU and that result to ICON. ICON does the real work: it freezes what the picture box shows,
// stretches it into an element of the hidden resource form and gives the resulting bitmap to the
// menu.
ZRV_CLASS(cls_APIGUIMenu, kLibrary, ClassKind::NotCreatable, "") {
  c.get("ICONSIZEX", &cls_APIGUIMenu::ICONSIZEX);
  c.get("ICONSIZEY", &cls_APIGUIMenu::ICONSIZEY);
  c.method("ICON", &cls_APIGUIMenu::ICON, {"pMenuHWND", "pPosition", "pPictureBox"});
  c.method("REDRAW", &cls_APIGUIMenu::REDRAW, {"pMenuBarHWND"});
  c.method("MENUHWND", &cls_APIGUIMenu::MENUHWND, {"pForm"});
  c.method("SUBMENU", &cls_APIGUIMenu::SUBMENU, {"pMenuHWND", "pPosition"});
}

int32_t cls_APIGUIMenu::ICONSIZEX() {
  // Dimensions of 0x00130011 give 19 here and 17 in ICONSIZEY.
  return static_cast<int32_t>((static_cast<uint32_t>(user::GetMenuCheckMarkDimensions()) >> 16) & 0xFFFFu);
}

int32_t cls_APIGUIMenu::ICONSIZEY() {
  return static_cast<int32_t>(static_cast<uint32_t>(user::GetMenuCheckMarkDimensions()) & 0xFFu);
}

void cls_APIGUIMenu::ICON(int32_t pMenuHWND, int32_t pPosition, const ObjectRef& pPictureBox) {
  const Ref<frm_ResourceGlobal> form = frm_ResourceGlobal::instance();
  forms::PictureBox& element = form->loadMenuPicture();
  const ObjectRef image = dispatch::get(pPictureBox, "IMAGE").toObject();
  // This changes the caller's picture box: what was drawn on it becomes its lasting picture.
  dispatch::set(pPictureBox, "PICTURE", image);
  const ObjectRef picture = dispatch::get(pPictureBox, "PICTURE").toObject();
  const int32_t width = ICONSIZEX();
  const int32_t height = ICONSIZEY();
  const float tpp = static_cast<float>(user::twipsPerPixel());
  // The element takes twips while paintPicture below takes pixels; 15 pixels at 15 twips each make
  // a width of 225.
  element.setWidth(static_cast<float>(width) * tpp);
  element.setHeight(static_cast<float>(height) * tpp);
  if (const auto source = std::dynamic_pointer_cast<draw::StdPicture>(picture)) {
    const draw::Picture& p = source->picture();
    element.drawSurface().paintPicture(p, 0, 0, width, height, 0, 0, p.pixelWidth(), p.pixelHeight());
  }
  // Must follow the painting, since the picture whose handle goes to the menu is taken from the
  // drawn surface.
  element.setPicture(element.Image());
  const auto shown = std::dynamic_pointer_cast<draw::StdPicture>(element.Picture());
  if (!shown) return;
  // MF_BYPOSITION makes pPosition a zero-based place in the menu, not a command identifier.
  user::SetMenuItemBitmaps(pMenuHWND, static_cast<uint32_t>(pPosition), user::MF_BYPOSITION, shown->Handle(), 0);
}

void cls_APIGUIMenu::REDRAW(int32_t pMenuBarHWND) { user::DrawMenuBar(pMenuBarHWND); }

Variant cls_APIGUIMenu::MENUHWND(const ObjectRef& pForm) {
  return Variant(static_cast<int32_t>(user::GetMenu(dispatch::get(pForm, "hwnd").toLong())));
}

Variant cls_APIGUIMenu::SUBMENU(int32_t pMenuHWND, int32_t pPosition) {
  return Variant(static_cast<int32_t>(user::GetSubMenu(pMenuHWND, pPosition)));
}


}  // namespace zrv::stavik
