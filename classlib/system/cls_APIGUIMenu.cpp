// Menu helpers; see cls_APIGUIMenu.h.
#include "classlib/system/cls_APIGUIMenu.h"

#include <vector>

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_APIGUIMenu, kLibrary, ClassKind::NotCreatable, "") {
  c.get("ICONSIZEX", &cls_APIGUIMenu::ICONSIZEX);
  c.get("ICONSIZEY", &cls_APIGUIMenu::ICONSIZEY);
  c.method("ICON", &cls_APIGUIMenu::ICON, {"pMenuHWND", "pPosition", "pPictureBox"});
  c.method("REDRAW", &cls_APIGUIMenu::REDRAW, {"pMenuBarHWND"});
  c.method("MENUHWND", &cls_APIGUIMenu::MENUHWND, {"pForm"});
  c.method("SUBMENU", &cls_APIGUIMenu::SUBMENU, {"pMenuHWND", "pPosition"});
}

namespace {

// The bitmaps menus show, kept while the thread lives (what the resource form's picture boxes
// kept on the platform).
struct MenuBitmaps {
  std::vector<gdi::HBITMAP> bitmaps;
};
MenuBitmaps& menuBitmaps() {
  thread_local MenuBitmaps kept;
  return kept;
}

}  // namespace

int32_t cls_APIGUIMenu::ICONSIZEX() {
  return static_cast<int32_t>((static_cast<uint32_t>(user::GetMenuCheckMarkDimensions()) >> 16) & 0xFFFFu);
}

int32_t cls_APIGUIMenu::ICONSIZEY() {
  return static_cast<int32_t>(static_cast<uint32_t>(user::GetMenuCheckMarkDimensions()) & 0xFFu);
}

void cls_APIGUIMenu::ICON(int32_t pMenuHWND, int32_t pPosition, const ObjectRef& pPictureBox) {
  {
    const ObjectRef image = dispatch::get(pPictureBox, "IMAGE").toObject();
    dispatch::set(pPictureBox, "PICTURE", image);
    const ObjectRef picture = dispatch::get(pPictureBox, "PICTURE").toObject();
    const int32_t width = ICONSIZEX();
    const int32_t height = ICONSIZEY();
    const gdi::HDC screen = user::GetDC(0);
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(screen, width, height);
    const gdi::HDC dc = gdi::CreateCompatibleDC(screen);
    user::ReleaseDC(0, screen);
    if (bitmap == 0 || dc == 0) {
      if (dc != 0) gdi::DeleteDC(dc);
      if (bitmap != 0) gdi::DeleteObject(bitmap);
      return;
    }
    menuBitmaps().bitmaps.push_back(bitmap);
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
    if (picture) {
      const int32_t w = dispatch::get(picture, "Width").toLong();
      const int32_t h = dispatch::get(picture, "Height").toLong();
      dispatch::invoke(picture, "Render", dc, 0, 0, width, height, 0, h, w, -h, Variant::missing());
    }
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    user::SetMenuItemBitmaps(pMenuHWND, static_cast<uint32_t>(pPosition), user::MF_BYPOSITION, bitmap, 0);
  }
}

void cls_APIGUIMenu::REDRAW(int32_t pMenuBarHWND) { user::DrawMenuBar(pMenuBarHWND); }

Variant cls_APIGUIMenu::MENUHWND(const ObjectRef& pForm) {
  return Variant(static_cast<int32_t>(user::GetMenu(dispatch::get(pForm, "hwnd").toLong())));
}

Variant cls_APIGUIMenu::SUBMENU(int32_t pMenuHWND, int32_t pPosition) {
  return Variant(static_cast<int32_t>(user::GetSubMenu(pMenuHWND, pPosition)));
}

size_t cls_APIGUIMenu::keptBitmaps() { return menuBitmaps().bitmaps.size(); }

}  // namespace zrv::stavik
