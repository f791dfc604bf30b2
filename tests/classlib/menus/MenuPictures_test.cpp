// Pictures of the menu drawing a person looks at (written beside the test program, in
// "pictures/"): every flag bit and state of an entry, a scrolling menu and an open submenu. The
// checks here pin the colours the drawing rules give at a few telling pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "classlib/menus/frm_ResourceMenu.h"
#include "classlib/menus/mdl_DrawMenu.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "platform/EventLoop.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ImageList.h"
#include "platform/window/User.h"
#include "tests/classlib/menus/MenuFixture.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
namespace dm = mdl_DrawMenu;

// Draws menu entries and whole menu windows, saves them as PNG files and compares a few pixels
// with colours worked out from the style. One test calls hDrawItem directly on a blank form, the
// other shows real frm_DialogMenu windows and lets the mouse open a submenu. The files go to a
// folder beside the executable, found through /proc/self/exe, so the working directory does not
// matter. pixelAt and rgbOf bring both sides of a comparison to 0x00RRGGBB.
std::string menuPicturePath(const std::string& name) {
  const auto dir = fs::read_symlink("/proc/self/exe").parent_path() / "pictures";
  fs::create_directories(dir);
  const std::string path = (dir / name).string();
  std::printf("picture: %s\n", path.c_str());
  return path;
}

// Loaded forms and the monitor layout outlast a single test, so the forms are reset on both sides
// and the layout is set before each test.
class MenuPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::resetFormsForTests();
    user::setMonitorLayout({{{0, 0, 1024, 768}, {0, 0, 1024, 738}}});
  }
  void TearDown() override { forms::resetFormsForTests(); }
};

// The pixels lie row by row, and the mask drops the top byte so that alpha cannot spoil a
// comparison. Nothing checks the range: x and y must lie inside the capture.
uint32_t pixelAt(const std::vector<uint32_t>& px, int width, int x, int y) {
  return px[static_cast<size_t>(y * width + x)] & 0xFFFFFF;
}
// 0x00RRGGBB of a colour value.
uint32_t rgbOf(int32_t color) {
  // After realColor red sits in the lowest byte, so red and blue change places: 0x00C08040 becomes
  // 0x004080C0.
  const int32_t c = cls_GraphicsColor::realColor(color);
  return static_cast<uint32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

TEST_F(MenuPicturesTest, EveryFlagBitAndState) {
  // The form has no border, so a position passed to hDrawItem is the same position in the captured
  // window.
  auto sheet = make<forms::Form>(
      "ZRVFORM 1\nBegin Form frmSheet\n  BorderStyle = 0\n  ScaleMode = 3\n  BackColor = &H00FFFFFF&\nEnd\n");
  sheet->loadForm();
  constexpr int kWidth = 260;
  constexpr int kHeight = 22;
  struct Row {
    const char* caption;
    const char* shortcut;
    const char* icon;
    int32_t flags;
  };
  // The pixel checks below address these rows by index: 1, 5 and 10 are selected rows and 15 is
  // the separator. Add new rows at the end, or adjust those numbers.
  const std::vector<Row> rows = {
      {"Plain", "Ctrl+P", "", 0},
      {"Selected", "Ctrl+S", "", dm::kSelected},
      {"Checked", "", "", dm::kChecked},
      {"Checked, selected", "", "", dm::kChecked | dm::kSelected},
      {"Disabled", "F4", "", dm::kDisabled},
      {"Disabled, selected", "F4", "", dm::kDisabled | dm::kSelected},
      {"Disabled, checked", "", "", dm::kDisabled | dm::kChecked},
      {"Radio", "", "", dm::kRadio},
      {"Radio, selected", "", "", dm::kRadio | dm::kSelected},
      {"Title", "ignored", "Ico\\16\\Pic.ico", dm::kTitle | dm::kChecked | dm::kSubmenu},
      {"Title, selected", "", "", dm::kTitle | dm::kSelected},
      {"Title, folded", "", "", dm::kTitle | dm::kFolded},
      {"Title, folded, selected", "", "", dm::kTitle | dm::kFolded | dm::kSelected},
      {"Submenu", "ignored", "", dm::kSubmenu},
      {"Submenu, selected", "", "", dm::kSubmenu | dm::kSelected},
      {"not shown", "", "", dm::kSeparator | dm::kSelected},
      {"Centred", "", "", dm::kCentred},
      {"&Icon", "Alt+I", "Ico\\16\\Pic.ico", 0},
      {"Icon, selected", "", "Ico\\16\\Pic.ico", dm::kSelected},
      {"Icon, disabled", "", "Ico\\16\\Pic.ico", dm::kDisabled},
      {"Icon, checked", "", "Ico\\16\\Pic.ico", dm::kChecked},
      {"Icon, radio, selected", "", "Ico\\16\\Pic.ico", dm::kRadio | dm::kSelected},
  };
  // Move takes twips, 15 to the pixel: two columns of 260 pixels are 7800 wide, 22 rows of 22
  // pixels are 7260 high.
  sheet->Move(0, Variant(0.0F), Variant(static_cast<float>(2 * kWidth * 15)),
              Variant(static_cast<float>(static_cast<int>(rows.size()) * kHeight * 15)));
  sheet->show(false);
  // Lets waiting messages run first; a paint of the form still queued would come after the direct
  // drawing and could cover it.
  EventLoop::current().yield();

  auto menu = make<cls_Menu>();
  typ_MenuStyle style;
  style.BorderColor = menu->BORDERCOLOR;
  style.IconBarColor = menu->ICONBARCOLOR;
  style.SelectBackColor = menu->SELECTBACKCOLOR;
  style.SelectForeColor = menu->SELECTFORECOLOR;
  style.TextColor = menu->TEXTCOLOR;
  style.InactiveTextColor = menu->INACTIVETEXTCOLOR;
  style.TextFont = make<draw::StdFont>();
  style.TextFont->setName("Tahoma");
  style.BoldFont = make<draw::StdFont>();
  // BoldFont is an object of its own, so making it bold leaves TextFont regular.
  dm::hCopyFont(*style.BoldFont, *style.TextFont);
  style.BoldFont->setBold(true);
  style.GlyphFont = make<draw::StdFont>();
  style.GlyphFont->setName("Marlett");
  // Half as large again as the text, in whole ten-thousandths: size 8 is 80000 scaled, which gives
  // 120000 or 12.
  style.GlyphFont->setSize(Currency::fromScaled(style.TextFont->Size().scaled * 3 / 2));
  auto resources = frm_ResourceMenu::current();
  // Icons is a plain pointer into the resource form; IconsOwner holds the reference that keeps the
  // list alive while the style is used.
  style.Icons = &resources->icons(16);
  style.IconsOwner = resources;
  // The list belongs to the current resource form and may already hold the key, so the icon is
  // added only when it is not found. The key is the rows' icon path in upper case.
  if (!style.Icons->find("ICO\\16\\PIC.ICO"))
    style.Icons->add(Variant::missing(), Variant("ICO\\16\\PIC.ICO"), menutest::iconPicture(16, 0x3070E0));
  const user::HDC dc = user::GetDC(sheet->hWnd());
  style.TargetDC = dc;
  // The same rows are drawn twice: with the 3D effect from x = 0, flat from x = 260.
  for (bool effect : {true, false}) {
    style.Effect3D = effect;
    const int x = effect ? 0 : kWidth;
    for (size_t i = 0; i < rows.size(); ++i)
      dm::hDrawItem(style, x, static_cast<int>(i) * kHeight, kWidth, kHeight, rows[i].caption, rows[i].shortcut,
                    rows[i].icon, rows[i].flags);
  }
  // TargetDC is valid only up to here, so all drawing has to be done before.
  user::ReleaseDC(sheet->hWnd(), dc);
  // The test assigns no IconSize itself; after drawing it must match the 16 pixel list.
  EXPECT_EQ(style.IconSize, 16);
  ASSERT_TRUE(user::saveWindowPng(sheet->hWnd(), menuPicturePath("menu-entries.png")));

  std::vector<uint32_t> px;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(user::captureWindow(sheet->hWnd(), px, w, h));
  cls_GraphicsColor colors;
  const int32_t Sel = style.SelectBackColor;
  const int32_t Bor = style.BorderColor;
  // The separator row: a line 2 pixels wide in the middle, half way from the background to grey.
  const int sepY = 15 * kHeight;
  EXPECT_EQ(pixelAt(px, w, 100, sepY + kHeight / 2), rgbOf(colors.MIX(Bor, 50, style.InactiveTextColor)));
  // The row carries kSelected too, yet away from the line it keeps the plain background: a
  // separator shows no selection.
  EXPECT_EQ(pixelAt(px, w, 100, sepY + 3), rgbOf(Bor));
  // Titles and selected entries are outlined in the selection colour.
  for (int row : {1, 5, 10}) EXPECT_EQ(pixelAt(px, w, 0, row * kHeight), rgbOf(Sel)) << row;
  // A selected enabled entry: the upper half of the text area runs towards MIX(Sel, 90, Bor) at its
  // top from MIX(Sel, 40, Bor) at its last row, the lower half from MIX(Sel, 10, Bor) at its first.
  EXPECT_EQ(pixelAt(px, w, kWidth - 3, kHeight + 10), rgbOf(colors.MIX(Sel, 40, Bor)));
  // One row below the top must differ, otherwise a flat fill with the 40 mix would also pass.
  EXPECT_NE(pixelAt(px, w, kWidth - 3, kHeight + 1), rgbOf(colors.MIX(Sel, 40, Bor)));
  // A disabled selected entry has no gradient: only the outline on the plain background.
  EXPECT_EQ(pixelAt(px, w, kWidth - 3, 5 * kHeight + 2), rgbOf(Bor));
  // The icon column's inner edge is the icon bar colour; the flat style fills a selection with one colour.
  EXPECT_EQ(pixelAt(px, w, 16 + 8 - 1, 2), rgbOf(style.IconBarColor));
  // x = 517 is the same spot near the right edge as 257, but in the flat column.
  EXPECT_EQ(pixelAt(px, w, 2 * kWidth - 3, kHeight + 3), rgbOf(colors.MIX(Sel, 30, style.IconBarColor)));
}

TEST_F(MenuPicturesTest, AScrollingMenuAndAnOpenSubmenu) {
  std::vector<std::string> names;
  // 45 entries are more than the 768 pixel monitor can hold, which forces the scrolling layout.
  for (int i = 1; i <= 45; ++i) names.push_back("Entry number " + std::to_string(i));
  auto tall = menutest::menuOf(names);
  tall->ITEM(Variant(3))->CHECKED = true;
  tall->ITEM(Variant(4))->ENABLED = false;
  auto w = make<frm_DialogMenu>();
  w->DLG_FLAGS = 0;
  // Positions are in twips: 600 is pixel 40.
  w->POS_X = 40 * 15;
  w->POS_Y = 0;
  w->DLG_VISIBLE = true;
  w->vMenu = tall;
  w->show(false);
  // Timers and paints run only while the loop does, so it gets a moment before the picture is
  // taken.
  EventLoop::current().waitFor(std::chrono::milliseconds(30));
  ASSERT_TRUE(w->scrolling());
  ASSERT_TRUE(user::saveWindowPng(w->hWnd(), menuPicturePath("menu-scrolling.png")));
  w->unloadForm();

  auto menu = make<cls_Menu>();
  menu->CREATETITLE("Documents", "DOCS");
  menu->CREATE("&Open ...", "OPEN")->SHORTCUT = "Ctrl+O";
  menu->CREATE("Save", "SAVE", false)->SHORTCUT = "Ctrl+S";
  menu->CREATESEP();
  auto recent = menu->CREATE("Recent files", "RECENT", true, true, false, Variant(ObjectRef(menutest::iconPicture(16, 0xD04020))));
  menu->CREATE("Word wrap", "WRAP", true, true, true);
  auto radio = menu->CREATE("Large", "L", true, true, true);
  radio->RADIO = true;
  menu->CREATE("Small", "S")->RADIO = true;
  // Creating entries on an entry is what gives it a submenu.
  recent->CREATE("letter.txt", "1");
  recent->CREATE("report.txt", "2");
  auto m = make<frm_DialogMenu>();
  m->DLG_FLAGS = 0;
  m->POS_X = 100 * 15;
  m->POS_Y = 100 * 15;
  m->DLG_VISIBLE = true;
  m->DLG_PICTURE = menutest::bitmapPicture(18, 60, 0x204080);
  m->vMenu = menu;
  m->show(false);
  // "Recent files" is entry 5 because the title and the separator count as entries too.
  user::POINT p{40, m->entryTop(5) + m->entryHeight() / 2};
  user::ClientToScreen(m->hWnd(), &p);
  user::input::mouseMove(p.x, p.y);
  // The submenu has to be there right after the move, without waiting for a timer.
  ASSERT_TRUE(m->submenu());
  EventLoop::current().waitFor(std::chrono::milliseconds(30));
  // The submenu is a window of its own, so the whole screen is saved here.
  ASSERT_TRUE(user::saveScreenPng(menuPicturePath("menu-submenu.png")));
  // The icon was passed as a picture object, but ICON reads as a text key starting with "MENU_".
  EXPECT_TRUE(menu->ITEM(Variant(5))->ICON.rfind("MENU_", 0) == 0);
  // The banner was given to the window only; showing the menu must carry it over into the menu's
  // BANNER.
  EXPECT_EQ(menu->BANNER, m->DLG_PICTURE);
  m->unloadForm();
}

}  // namespace
}  // namespace zrv::stavik
