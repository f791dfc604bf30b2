// The menu helpers on menus of the headless window layer: the check-mark size, a picture box's
// drawing as an item's bitmap, the menu of a form and submenus.
#include <gtest/gtest.h>

#include "classlib/Library.h"
#include "classlib/core/frm_ResourceGlobal.h"
#include "classlib/system/cls_APIGUIMenu.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// A picture box as ICON reaches it: what was drawn on it (IMAGE) becomes its PICTURE.
class cls_MenuTestPictureBox : public Object {
  ZRV_OBJECT(cls_MenuTestPictureBox)
 public:
  ObjectRef IMAGE() const {
    draw::Image image;
    image.width = 32;
    image.height = 32;
    // Opaque blue with blue in the low byte; the 32 by 32 size differs from the check-mark size,
    // so the item's bitmap cannot simply be this image.
    image.pixels.assign(32 * 32, 0xFF0000FFu);  // blue
    return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
  }
  ObjectRef PICTURE() const { return picture_; }
  void setPICTURE(const ObjectRef& pValue) { picture_ = pValue; }
  // Read by the form test below, where an object of this class takes the place of a form.
  int32_t hwnd = 0;

 private:
  ObjectRef picture_;
};

// Registers the members under their names, which is what makes them reachable through late
// binding.
ZRV_CLASS(cls_MenuTestPictureBox, kLibrary, ClassKind::NotCreatable, "") {
  c.get("IMAGE", &cls_MenuTestPictureBox::IMAGE);
  c.propSet("PICTURE", &cls_MenuTestPictureBox::PICTURE, &cls_MenuTestPictureBox::setPICTURE);
  c.field("hwnd", &cls_MenuTestPictureBox::hwnd);
}

namespace {

// Forms are reset on both sides of a test, so that neither a previous test nor this one leaves
// form state behind for the next.
class MenuHelpers : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }
};

TEST_F(MenuHelpers, AnItemShowsThePictureBoxsDrawingAtTheCheckMarkSize) {
  auto menu = make<cls_APIGUIMenu>();
  EXPECT_EQ(menu->ICONSIZEX(), 13);
  EXPECT_EQ(menu->ICONSIZEY(), 13);

  const user::HMENU popup = user::CreatePopupMenu();
  user::AppendMenuA(popup, user::MF_STRING, 1, "&One");
  user::AppendMenuA(popup, user::MF_STRING, 2, "&Two");
  auto box = make<cls_MenuTestPictureBox>();
  // The count before the call is also the index of the element the call will add, so the test does
  // not depend on starting from zero.
  const int32_t keptBefore = frm_ResourceGlobal::instance()->menuPictureCount();
  // The 1 is a position, not a command id: the picture lands on "&Two", whose id is 2, while
  // "&One" with id 1 stays bare.
  dispatch::invoke(menu, "ICON", popup, 1, ObjectRef(box));
  EXPECT_TRUE(box->PICTURE()) << "the drawing became the picture";
  const Ref<frm_ResourceGlobal> resources = frm_ResourceGlobal::instance();
  ASSERT_EQ(resources->menuPictureCount(), keptBefore + 1) << "one pic_Menu element per call";
  forms::PictureBox& element = resources->pic_Menu(static_cast<int16_t>(keptBefore));

  user::MENUITEMINFOA first{};
  first.fMask = user::MIIM_CHECKMARKS;
  // The third argument selects lookup by position, matching the way ICON counts.
  ASSERT_TRUE(user::GetMenuItemInfoA(popup, 0, 1, &first));
  EXPECT_EQ(first.hbmpUnchecked, 0);
  user::MENUITEMINFOA second{};
  second.fMask = user::MIIM_CHECKMARKS;
  ASSERT_TRUE(user::GetMenuItemInfoA(popup, 1, 1, &second));
  ASSERT_NE(second.hbmpUnchecked, 0);
  EXPECT_EQ(second.hbmpChecked, 0);
  const auto shown = std::dynamic_pointer_cast<draw::StdPicture>(element.Picture());
  ASSERT_TRUE(shown);
  EXPECT_EQ(second.hbmpUnchecked, shown->Handle()) << "the element's picture is what the menu shows";

  gdi::BITMAP info{};
  ASSERT_NE(gdi::GetObjectA(second.hbmpUnchecked, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 13);
  EXPECT_EQ(info.bmHeight, 13);
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, second.hbmpUnchecked);
  // The pixel 0xFF0000FF holds blue in its low byte, whereas a COLORREF holds red there and blue
  // in the third byte, hence 0x00FF0000.
  EXPECT_EQ(gdi::GetPixel(dc, 0, 0), 0x00FF0000u) << "blue, as COLORREF";
  // The last pixel of the 13 by 13 bitmap, showing that the drawing reaches the far corner too.
  EXPECT_EQ(gdi::GetPixel(dc, 12, 12), 0x00FF0000u);
  // The bitmap still belongs to the menu item, so it is taken out of the device context before
  // that is deleted.
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);

  // A second picture gets an element of its own; the first one's bitmap stays as it was.
  dispatch::invoke(menu, "ICON", popup, 0, ObjectRef(box));
  EXPECT_EQ(resources->menuPictureCount(), keptBefore + 2);
  ASSERT_TRUE(user::GetMenuItemInfoA(popup, 1, 1, &second));
  EXPECT_EQ(second.hbmpUnchecked, shown->Handle());
  // An unchanged handle alone would not prove that the bitmap still exists, so it is queried
  // again.
  EXPECT_NE(gdi::GetObjectA(second.hbmpUnchecked, sizeof(info), &info), 0);
}

TEST_F(MenuHelpers, FormsMenusAndSubmenus) {
  auto menu = make<cls_APIGUIMenu>();
  // A window class name can be registered just once per process, so the static keeps the result
  // when the test is repeated in the same run.
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpszClassName = "ZrvMenuTestWindow";
    wc.lpfnWndProc = user::defWindowProc();
    return user::RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  const user::HWND window = user::CreateWindowExA(0, "ZrvMenuTestWindow", "Form", user::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                                                  0, 0, 0);
  auto form = make<cls_MenuTestPictureBox>();
  form->hwnd = window;
  // A window without a menu answers 0; the same call gives the bar once SetMenu has run.
  EXPECT_EQ(menu->MENUHWND(form).toLong(), 0);
  const user::HMENU bar = user::CreateMenu();
  const user::HMENU file = user::CreatePopupMenu();
  // With MF_POPUP the id argument carries the handle of the submenu, which SUBMENU must return for
  // position 0.
  user::AppendMenuA(bar, user::MF_POPUP, static_cast<uint32_t>(file), "&File");
  user::AppendMenuA(bar, user::MF_STRING, 9, "&Help");
  user::SetMenu(window, bar);
  EXPECT_EQ(menu->MENUHWND(form).toLong(), bar);
  EXPECT_EQ(menu->SUBMENU(bar, 0).toLong(), file);
  // Position 1 is a plain command without a submenu and position 7 lies past the two items; both
  // answer 0.
  EXPECT_EQ(menu->SUBMENU(bar, 1).toLong(), 0);
  EXPECT_EQ(menu->SUBMENU(bar, 7).toLong(), 0);
  // Nothing is compared here; the call just has to complete on a window that has a menu.
  menu->REDRAW(window);
}

}  // namespace
}  // namespace zrv::stavik
