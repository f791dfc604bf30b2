// The dialog library's popup menu window on the headless window layer: the layout's worked numbers
// (rows, separators, icons, the caption column and the width), hidden entries and separators,
// bold entries, the menu's Width, banners, placement near the edges of a two-monitor layout, the
// memory-dependent icon bar; then the input: keys after opening, choosing with and without an ID,
// disabled entries, sub-menus through the menu tool and their watch, MODAL, and the pointer watch.
// The item drawing's fills of this library's binding are checked on a plain form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/system/cls_APISystem.h"
#include "controls/foundation/FaceSurface.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/menu/frm_DialogMenu.h"
#include "dialogs/menu/mdl_DrawButton.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan {
namespace {

using stavik::cls_Menu;

user::MonitorLayout monitorAt(int left, int top, int width, int height) {
  user::MonitorLayout m;
  m.bounds = user::RECT{left, top, left + width, top + height};
  m.work = m.bounds;
  m.bitsPerPixel = 32;
  m.refreshRate = 60;
  return m;
}

// A picture of w x h pixels in one colour.
ObjectRef pictureOf(int w, int h, uint32_t argb) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, argb);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

class MenuWindow : public test::DialogTest {
 protected:
  void TearDown() override {
    user::setMonitorLayout({monitorAt(0, 0, 1024, 768)});
    DialogTest::TearDown();
  }
  // Shows the window for the menu as a caller does: placement first, then the menu.
  static Ref<frm_DialogMenu> open(const Ref<cls_Menu>& menu, int32_t flags = 0, int32_t x = 1500, int32_t y = 1500,
                                  const ObjectRef& banner = nullptr) {
    auto f = std::dynamic_pointer_cast<frm_DialogMenu>(make<cls_CoreDialog>()->Create("frm_DialogMenu").toObject());
    EXPECT_TRUE(f) << "made by the factory";
    f->DLG_FLAGS = flags;
    f->POS_X = x;
    f->POS_Y = y;
    f->DLG_VISIBLE = true;
    f->DLG_PICTURE = banner;
    f->vMenu = menu;
    f->show(false);
    return f;
  }
  static Ref<cls_Menu> threeRows() {
    auto m = make<cls_Menu>();
    m->CREATE("Eins", "E1");
    m->CREATE("Zwei", "E2");
    m->CREATE("-");
    m->CREATE("Drei", "");
    return m;
  }
  // The window as drawn, once the loop has painted it.
  static void snap(frm_DialogMenu& f, const std::string& file) {
    pump();
    picture(f, file);
  }
  static int top(frm_DialogMenu& f, int16_t row) { return static_cast<int>(f.menu_item(row).Top()); }
};

TEST_F(MenuWindow, TheWorkedNumbersWithoutABanner) {
  auto m = threeRows();
  m->child(1)->ICONPIC = pictureOf(16, 16, 0xFF2060A0u);
  m->child(2)->CHECKED = true;
  m->child(2)->CREATE("Unten", "U1");
  auto f = open(m);
  EXPECT_EQ(m->IconSize, 16) << "IconSize 0 is kept as 16";
  EXPECT_EQ(f->captionLeft(), 21);
  ASSERT_EQ(f->rows(), 3);
  EXPECT_EQ((std::vector<int>{top(*f, 1), top(*f, 2), top(*f, 3)}), (std::vector<int>{4, 24, 50}));
  EXPECT_EQ(f->separators(), std::vector<int32_t>{44});
  ASSERT_NE(f->pic_Icon(2), nullptr) << "the icon's index is one above its caption's";
  EXPECT_EQ(f->pic_Icon(2)->Left(), 4);
  EXPECT_EQ(f->pic_Icon(2)->Width(), 16);
  ASSERT_NE(f->chk_Menu(3), nullptr);
  EXPECT_EQ(f->chk_Menu(3)->Left(), 4);
  EXPECT_TRUE(f->menu_follow(2).Visible()) << "the entry with children shows its arrow";
  EXPECT_FALSE(f->menu_follow(1).Visible());
  EXPECT_EQ(f->menu_item(3).Tag(), "4");
  EXPECT_EQ(f->POS_H, 70);
  // Width: the widest caption W (bold, arrow included) plus 40.
  const int T = static_cast<int>(f->menu_item(1).Width());
  EXPECT_EQ(f->POS_W, f->captionLeft() + T + 10);
  EXPECT_EQ(static_cast<int>(f->menu_item(2).Width() + f->menu_follow(2).Width()), T) << "the arrow ends the row";
  EXPECT_TRUE(f->iconBarDrawn());
  EXPECT_TRUE(f->mouseCheckOn());
  snap(*f, "menu-icons-checks.png");
  f->unloadForm();
  EXPECT_FALSE(f->DLG_VISIBLE);
}

TEST_F(MenuWindow, HiddenEntriesKeepTheirPositionsAndSeparatorsAlwaysShow) {
  auto m = make<cls_Menu>();
  m->CREATE("Versteckt", "H", true, false);
  m->CREATE("Sichtbar", "S");
  m->CREATE("-", "", true, false);
  m->CREATE("-");
  m->CREATE("Fett", "F")->BOLD = true;
  auto f = open(m);
  ASSERT_EQ(f->rows(), 2);
  EXPECT_EQ(f->menu_item(1).Tag(), "2");
  EXPECT_EQ(f->menu_item(2).Tag(), "5 -BOLD");
  EXPECT_TRUE(f->menu_item(2).FontBold());
  EXPECT_FALSE(f->menu_item(1).FontBold());
  EXPECT_EQ(f->separators(), (std::vector<int32_t>{24, 30})) << "two bands 6 pixels apart, the hidden one too";
  const int32_t width = f->POS_W;
  f->unloadForm();
  // Making the widest entry bold changes nothing: every caption is measured in bold.
  m->child(2)->TEXT = "Sichtbar und lang";
  f = open(m);
  const int32_t plain = f->POS_W;
  f->unloadForm();
  m->child(2)->BOLD = true;
  f = open(m);
  EXPECT_EQ(f->POS_W, plain);
  EXPECT_GT(plain, width);
  f->unloadForm();
  // A menu without entries: its frame, 4 pixels high.
  f = open(make<cls_Menu>());
  EXPECT_EQ(f->POS_H, 4);
  EXPECT_EQ(f->rows(), 0);
  f->keyDown(40);
  f->keyDown(13);
  EXPECT_TRUE(f->loaded());
  f->unloadForm();
}

TEST_F(MenuWindow, TheMenusWidthWidensTheRowsButNeverNarrowsThem) {
  auto m = threeRows();
  auto f = open(m);
  const int32_t natural = f->POS_W;
  f->unloadForm();
  m->Width = 400 * 15;  // 400 pixels asked: the window comes out 2 pixels wider
  f = open(m);
  EXPECT_EQ(f->POS_W, 402);
  f->unloadForm();
  m->Width = 30 * 15;
  f = open(m);
  EXPECT_EQ(f->POS_W, natural);
  f->unloadForm();
}

TEST_F(MenuWindow, ATallBannerIsCutToItsLowerPartAShortOneKeepsItsHeight) {
  auto m = threeRows();
  auto f = open(m, 0, 1500, 1500, pictureOf(20, 200, 0xFF804020u));
  EXPECT_EQ(f->captionLeft(), 8 + 20 + 16 + 3);
  EXPECT_EQ(f->pic_Banner().Height(), 70 - 16);
  EXPECT_TRUE(f->pic_BannerPic().Visible());
  EXPECT_EQ(f->pic_BannerPic().Top() + f->pic_BannerPic().Height(), f->pic_Banner().Height()) << "its lower edge";
  snap(*f, "menu-banner-tall.png");
  f->unloadForm();
  f = open(m, 0, 1500, 1500, pictureOf(20, 30, 0xFF804020u));
  EXPECT_EQ(f->pic_Banner().Height(), 30);
  EXPECT_EQ(f->pic_Banner().Top(), 8);
  EXPECT_FALSE(f->pic_BannerPic().Visible());
  snap(*f, "menu-banner-short.png");
  f->unloadForm();
}

TEST_F(MenuWindow, PlacementKeepsTheWindowOnTheMonitorOfItsAnchor) {
  // The primary 1024 x 768 and a 800 x 600 monitor to its right.
  user::setMonitorLayout({monitorAt(0, 0, 1024, 768), monitorAt(1024, 0, 800, 600)});
  auto m = threeRows();
  auto probe = open(m);
  const int32_t w = probe->POS_W * 15, h = probe->POS_H * 15;
  probe->unloadForm();
  struct Case {
    const char* what;
    int32_t flags, x, y, x1, y1, x2, y2;
    int32_t wantX, wantY;
  };
  const int32_t R = 1024 * 15, B = 768 * 15, R2 = 1824 * 15, B2 = 600 * 15;
  const Case cases[] = {
      {"mode 0 inside", 0, 3000, 3000, 0, 0, 0, 0, 3000, 3000},
      {"mode 0 at the right and lower edge", 0, R - 100, B - 100, 0, 0, 0, 0, R - w, B - h},
      {"mode 0 on the second monitor", 0, R2 - 100, B2 - 100, 0, 0, 0, 0, R2 - w, B2 - h},
      {"mode 1 opens to the left and above", 1, R - 100, B - 100, 0, 0, 0, 0, R - 100 - w, B - 100 - h},
      {"mode 1 on the second monitor", 1, R2 - 100, B2 - 100, 0, 0, 0, 0, R2 - 100 - w, B2 - 100 - h},
      {"mode 2 beside the area", 2, 0, 0, 3000, 3000, 4500, 3000, 4500, 3000},
      {"mode 2 opens to the left of the area", 2, 0, 0, R - 1500, 3000, R - 300, 3000, R - 1500 - w, 3000},
      {"mode 2 with a zero-width area goes to the edge", 2, 0, 0, R - 300, 3000, R - 300, 3000, R - w, 3000},
      {"mode 2 at the lower edge", 2, 0, 0, 3000, B - 300, 4500, B - 150, 4500, B - 300 - h},
      {"mode 2 zero height at the lower edge", 2, 0, 0, 3000, B - 300, 4500, B - 300, 4500, B - h},
      // Opening to the left of an area at the second monitor's left edge would leave it: it stays.
      {"mode 2 left of an area at a monitor's left edge", 2, 0, 0, R + 300, 3000, R2 - 100, 3000, R, 3000},
  };
  for (const Case& c : cases) {
    auto f = make<frm_DialogMenu>();
    f->DLG_FLAGS = c.flags;
    f->POS_X = c.x;
    f->POS_Y = c.y;
    f->POS_X1 = c.x1;
    f->POS_Y1 = c.y1;
    f->POS_X2 = c.x2;
    f->POS_Y2 = c.y2;
    f->vMenu = m;
    f->show(false);
    EXPECT_EQ(f->POS_X, c.wantX) << c.what;
    EXPECT_EQ(f->POS_Y, c.wantY) << c.what;
    EXPECT_NEAR(f->Left(), c.wantX, 15) << c.what;
    f->unloadForm();
  }
  // A window taller than its monitor: its lower edge on the monitor's, its top on the monitor's top.
  auto tall = make<cls_Menu>();
  for (int i = 0; i < 40; ++i) tall->CREATE("Eintrag " + std::to_string(i), "T" + std::to_string(i));
  auto f = open(tall, 0, R + 1500, 1500);
  EXPECT_GT(f->POS_H, 600);
  EXPECT_EQ(f->POS_Y, 0) << "every row reachable from the top";
  EXPECT_EQ(f->POS_X, R + 1500);
  f->unloadForm();
}

TEST_F(MenuWindow, BelowSixtyFourMegabytesNoIconBarAndNoBlink) {
  setLong(stavik::cls_APISystem::kRamKey, 32);
  auto m = threeRows();
  auto f = open(m);
  EXPECT_FALSE(f->iconBarDrawn());
  snap(*f, "menu-no-iconbar.png");
  f->clickLabel(1);
  EXPECT_FALSE(f->loaded()) << "chosen at once";
  EXPECT_EQ(f->SEL_ID, "E1");
}

TEST_F(MenuWindow, KeysRightAfterOpening) {
  auto m = threeRows();
  struct Case {
    std::vector<int16_t> keys;
    std::string id;
    int32_t position;
  };
  const Case cases[] = {
      {{13}, "E1", 1},          // Enter acts on row 1
      {{40, 13}, "E2", 2},      // Down highlights row 2
      {{38, 13}, "4", 4},       // Up wraps to the last row, an entry without ID answers its position
      {{40, 40, 40, 13}, "E1", 1},  // Down wraps to the first
  };
  for (const Case& c : cases) {
    auto f = open(m);
    for (int16_t k : c.keys) f->keyDown(k);
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(f->SEL_ID, c.id);
    EXPECT_EQ(f->SEL_LONG, c.position);
    EXPECT_EQ(f->DLG_CHOICE, 1);
  }
  auto f = open(m);
  f->keyDown(40);
  EXPECT_EQ(f->current(), 2);
  EXPECT_EQ(f->menu_item(2).BackStyle(), 1) << "highlighted";
  EXPECT_EQ(f->menu_item(1).BackStyle(), 0);
  snap(*f, "menu-highlight.png");
  f->keyDown(27);
  EXPECT_EQ(f->DLG_CHOICE, 2);
  EXPECT_EQ(f->SEL_ID, "");
  EXPECT_FALSE(f->DLG_VISIBLE);
}

TEST_F(MenuWindow, ADisabledEntryIsNeverChosen) {
  auto m = threeRows();
  m->child(1)->ENABLED = false;
  m->child(1)->ICONPIC = pictureOf(16, 16, 0xFF2060A0u);
  m->child(2)->ENABLED = false;
  m->child(2)->CREATE("Unten", "U1");
  auto f = open(m);
  f->keyDown(13);                // Enter on row 1
  f->clickLabel(1);              // its caption or its icon
  f->highlight(2);               // hovering over a disabled row with children
  f->clickLabel(2);              // and its arrow
  EXPECT_TRUE(f->loaded());
  EXPECT_FALSE(f->subOpen());
  EXPECT_EQ(f->DLG_CHOICE, 0);
  f->unloadForm();
}

TEST_F(MenuWindow, SubMenusOpenBesideTheRowAndTheirChoiceTravelsUp) {
  auto m = threeRows();
  m->child(1)->CREATE("Innen A", "IA");
  m->child(2)->CREATE("Innen B", "IB");
  auto f = open(m);
  f->highlight(1);
  ASSERT_TRUE(f->subOpen());
  ASSERT_TRUE(f->subMenu());
  EXPECT_TRUE(f->menuCheckOn());
  snap(*f, "menu-submenu-open.png");
  // Keys do nothing while a sub-menu is open.
  f->keyDown(40);
  f->keyDown(27);
  EXPECT_TRUE(f->loaded());
  EXPECT_EQ(f->current(), 1);
  // The sub-menu sits to the right of the row, level with its top.
  auto* sub = dynamic_cast<forms::Form*>(f->subMenu().get());
  ASSERT_NE(sub, nullptr);
  EXPECT_NEAR(sub->Top(), f->Top() + f->menu_item(1).Top() * 15, 15 * 4);
  // Another row: the watch closes the sub-menu within a tick and opens the next one's.
  const ObjectRef first = f->subMenu();
  f->highlight(2);
  f->menuCheckTick();
  EXPECT_FALSE(dynamic_cast<forms::Form*>(first.get())->loaded());
  ASSERT_TRUE(f->subOpen());
  EXPECT_NE(f->subMenu(), first);
  // A choice in the sub-menu: its SEL_ID, SEL_LONG left 0.
  dispatch::let(f->subMenu(), "SEL_ID", Variant(std::string("IB")));
  dynamic_cast<forms::Form*>(f->subMenu().get())->unloadForm();
  f->menuCheckTick();
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(f->SEL_ID, "IB");
  EXPECT_EQ(f->SEL_LONG, 0);
  EXPECT_EQ(f->DLG_CHOICE, 1);
}

TEST_F(MenuWindow, ModalOpensSubMenusOnlyByClickAndUnloadClosesThem) {
  auto m = threeRows();
  m->child(1)->CREATE("Innen A", "IA");
  auto f = make<frm_DialogMenu>();
  f->MODAL = true;
  f->POS_X = f->POS_Y = 1500;
  f->vMenu = m;
  f->show(false);
  f->highlight(1);
  f->keyDown(39);
  EXPECT_FALSE(f->subOpen()) << "hovering and Right open nothing";
  f->clickLabel(1);
  ASSERT_TRUE(f->subOpen());
  const ObjectRef sub = f->subMenu();
  f->unloadForm();
  EXPECT_FALSE(dynamic_cast<forms::Form*>(sub.get())->loaded()) << "the sub-menu goes with its opener";
}

TEST_F(MenuWindow, ThePointerWatchClosesOnlyAfterThePointerWasInside) {
  auto f = open(threeRows(), 0, 3000, 3000);
  user::SetCursorPos(5, 5);
  f->mouseCheckTick();
  f->mouseCheckTick();
  EXPECT_TRUE(f->loaded()) << "never entered: stays open";
  EXPECT_FALSE(f->MOUSE_IN);
  user::SetCursorPos(200 + 10, 200 + 10);
  f->mouseCheckTick();
  EXPECT_TRUE(f->MOUSE_IN);
  user::SetCursorPos(5, 5);
  f->mouseCheckTick();
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(f->DLG_CHOICE, 2);
}

// The fills of this library's binding leave out the second corner's column and row.
TEST_F(MenuWindow, TheItemDrawingFillsWithTheSecondCornerLeftOut) {
  auto form = make<forms::Form>(std::string_view(
      "ZRVFORM 1\nBegin Form frmFill\n  ScaleMode = 3\n  AutoRedraw = True\n  BackColor = &H00FF00FF&\n"
      "  Width = 3000\n  Height = 3000\nEnd\n"));
  form->show(false);
  forms::DrawSurface& own = form->drawSurface();
  kavrin::ControlFaceSurface surface(*form, own, const_cast<forms::ScaleSpace&>(*form->scaleSpace()));
  std::vector<kavrin::LinkArea> links;
  const int32_t magenta = 0xFF00FF;
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    int32_t lastColumn, lastRow;
  };
  // A border style below 70 hands (x1, y1)-(x2, y2 + 1) to the fill.
  const Case cases[] = {{"a frame over (0, 0)-(39, 19)", 0, 0, 39, 19, 38, 19},
                        {"an icon bar over (2, 2)-(21, 30)", 2, 2, 21, 30, 20, 30}};
  for (const Case& c : cases) {
    own.cls();
    kavrin::FaceStyle s;
    s.BorderStyle = 0;
    s.BorderFill = 2;
    s.BorderColor = 0x202020;
    s.BorderColor2 = 0x404040;
    s.BackColor = magenta;
    s.BackStyle = 1;
    s.BorderStatic = true;
    s.Enabled = true;
    mdl_DrawButton::hComputeColors(surface, s, false, false);
    mdl_DrawButton::hDrawItem(form->hDC(), surface, s, false, false, c.x1, c.y1, c.x2, c.y2, links);
    form->setScaleMode(3);
    EXPECT_NE(form->Point(c.x1, c.y1), magenta) << c.what;
    EXPECT_NE(form->Point(c.lastColumn, c.lastRow), magenta) << c.what;
    EXPECT_EQ(form->Point(c.lastColumn + 1, c.y1), magenta) << c.what << ": the second corner's column";
    EXPECT_EQ(form->Point(c.x1, c.lastRow + 1), magenta) << c.what << ": the row below";
  }
  // Coordinates at the end of the 32-bit range raise overflow in this library.
  kavrin::FaceStyle s;
  s.BorderFill = 2;
  try {
    mdl_DrawButton::hDrawItem(form->hDC(), surface, s, false, false, 0, 0, INT32_MAX - 1, 10, links);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Overflow);
  }
  form->unloadForm();
}

}  // namespace
}  // namespace zrv::gorvan
