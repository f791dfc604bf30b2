// Pictures of the second part of the window chrome for a person to look at (beside the test
// program, in pictures/): title bars in their three looks and sizes, pressed and hot; the caption
// texts of an active and an inactive form; an open self-drawn popup with icons, a selected entry, a
// check mark, a disabled entry and a separator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/chrome/ctl_TitleBar.h"
#include "controls/chrome/ctl_WindowCaption.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ChromeFixture.h"

namespace zrv::kavrin::test {
namespace {

// Builds forms with the chrome controls in chosen states, saves PNG files of them and checks only
// that each file exists and is not tiny; how they look is left to the eye. The folder is found
// through the running program's own path, so the pictures land beside it whatever the working
// directory is, and an existing folder is reused. Each test brings its controls into the wanted
// state, runs the pending messages and only then takes the picture. Form snapshots serve for the
// bars and captions, while the open popup is taken from the whole screen.
std::string windowPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class WindowChromePictures : public ChromeTest {
 protected:
  // The existence check must come first and stop the helper, because file_size throws for a
  // missing file. It ends only this helper, not the calling test.
  static void saved(const std::string& path) {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
  }
};

TEST_F(WindowChromePictures, TitleBarsInTheirLooksAndSizes) {
  // The hot bar needs the effects switch on and a drop button. The switch is written and the cache
  // dropped before the bars exist.
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTitleBars";
  d.root.properties = {{"Width", 9300.0}, {"Height", 3600.0}, {"Caption", "Titelleisten"}};
  struct Bar {
    const char* name;
    int look, size;
    const char* text;
    const char* icon;
    double left, top;
    bool drop;
  };
  // The strings are split after \xFC because a hex escape takes in all hex digits that follow, and
  // the c of "ckt" is one. The left column ends at 120 + 4200 = 4320, clear of the right one at
  // 4800.
  const Bar bars[] = {{"tbRound", 0, 1, "&Rund, klein", "Ico\\20\\Computer\\Signs\\OK.ico", 120, 120, false},
                      {"tbInset", 1, 2, "&Eingedr\xFC" "ckt, mittel", "Ico\\20\\Computer\\Signs\\Help.ico", 120, 700, false},
                      {"tbXP", 2, 3, "&XP-Stil, gro\xDF", "Ico\\32\\Computer\\Signs\\Information.ico", 120, 1400, false},
                      {"tbPressed", 0, 0, "&Gedr\xFC" "ckt", "Ico\\20\\Computer\\Signs\\OK.ico", 4800, 120, true},
                      {"tbHot", 2, 0, "&Heiss", "Ico\\20\\Computer\\Signs\\OK.ico", 4800, 700, true}};
  for (const Bar& b : bars) {
    forms::FormNode n;
    n.className = "ZRV_Kavrin.ctl_TitleBar";
    n.name = b.name;
    // The height of 400 is only a start value: each bar takes the height of its size class, as the
    // check for 510 on the size 3 bar shows.
    n.properties = {{"Left", b.left}, {"Top", b.top}, {"Width", 4200.0}, {"Height", 400.0},
                    {"PropertyBag", bag({{"BorderStyle", b.look}, {"BorderSize", b.size}, {"Text", b.text},
                                         {"PictureIcon", b.icon}, {"DropButton", b.drop},
                                         {"BorderColor", 0x804000}, {"BackColor", 0xF0E0D0},
                                         {"TextColor", 0x400000}, {"RamSensitive", false}})}};
    d.root.children.push_back(n);
  }
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  auto& pressed = f->control<ctl_TitleBar>("tbPressed");
  // This bar has a drop button but no menu, so the call returns at once and leaves it pressed for
  // the picture. The matching release comes after the snapshot.
  pressed.UserControl_MouseDown(1, 0, 30, 30);
  EXPECT_TRUE(pressed.drawnPressed());
  // The other bar was pressed through its handler and not by input, so the pointer is free to make
  // this one hot in the same picture.
  forms::TestDriver::mouseMoveTo("frmTitleBars.tbHot", 20, 10);
  auto& hot = f->control<ctl_TitleBar>("tbHot");
  EXPECT_TRUE(hot.drawnHot());
  pump();
  const std::string path = windowPictureFolder() + "titlebars.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frmTitleBars", path));
  saved(path);
  EXPECT_EQ(f->control<ctl_TitleBar>("tbXP").ExtenderObject()->Height(), 510);
  pressed.UserControl_MouseUp(1, 0, 30, 30);
}

TEST_F(WindowChromePictures, CaptionTextsActiveAndInactive) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmCaptionShot";
  d.root.properties = {{"Width", 6000.0}, {"Height", 2400.0}, {"Caption", "Hauptfenster"}};
  forms::FormNode n;
  n.className = "ZRV_Kavrin.ctl_WindowCaption";
  n.name = "capMain";
  n.properties = {{"Left", 120.0}, {"Top", 120.0}, {"PropertyBag", bag({{"TEXT1", "Talvor"}, {"TEXT2", "Rechner"},
                                                                        {"TEXT1COLOR", 0x00C0FF}})}};
  d.root.children.push_back(n);
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  const std::string active = windowPictureFolder() + "caption-active.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frmCaptionShot", active));
  saved(active);
  // Leaves no window active. The messages this causes are run first, and the explicit REDRAW then
  // paints the texts in the inactive colours just before the snapshot.
  user::SetActiveWindow(0);
  pump();
  f->control<ctl_WindowCaption>("capMain").REDRAW();
  const std::string inactive = windowPictureFolder() + "caption-inactive.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frmCaptionShot", inactive));
  saved(inactive);
}

TEST_F(WindowChromePictures, AnOpenSelfDrawnPopup) {
  // Each entry shows a different state: an icon, a check mark, a separator, the selection and a
  // disabled entry. The \xD6 is cut off from "ffnen" because f is a hex digit and would join the
  // escape.
  const std::string design =
      "ZRVFORM 1\nBegin Form frmPopupShot\n  Caption = \"Men\xFC\"\n  Left = 0\n  Top = 0\n  Width = 6000\n"
      "  Height = 4000\n"
      "  Begin Menu mnuFile\n    Caption = \"&Datei\"\n"
      "    Begin Menu mnuOpen\n      Caption = \"&\xD6" "ffnen...\"\n      Shortcut = \"^O\"\n    End\n"
      "    Begin Menu mnuSave\n      Caption = \"&Speichern\"\n      Checked = True\n    End\n"
      "    Begin Menu mnuSep\n      Caption = \"-\"\n    End\n"
      "    Begin Menu mnuHelp\n      Caption = \"&Hilfe\"\n    End\n"
      "    Begin Menu mnuQuit\n      Caption = \"&Beenden\"\n      Enabled = False\n    End\n"
      "  End\n"
      "  Begin ZRV_Kavrin.ctl_WindowMenu wmnMain\n  End\nEnd\n";
  auto f = make<forms::Form>(forms::readFormDescription(design));
  f->show();
  pump();
  auto& wm = f->control<ctl_WindowMenu>("wmnMain");
  // The icons are assigned by caption, written without the ampersand and the trailing dots:
  // "&Öffnen..." is named "Öffnen".
  wm.ICONSET("\xD6" "ffnen", "Ico\\16\\Computer\\Signs\\Ok.ico");
  wm.ICONSET("Hilfe", "Ico\\16\\Computer\\Signs\\Help.ico");
  wm.ICONSET("Beenden", "Ico\\16\\Computer\\Signs\\Critical.ico");
  const user::HMENU file = user::GetSubMenu(user::GetMenu(f->hWnd()), 0);
  const std::string path = windowPictureFolder() + "windowmenu-popup.png";
  forms::TestDriver d;
  bool shot = false;
  // The steps are set up before the click that opens the popup. The first waits until entry 0 has
  // a rectangle, which means the popup is there to be pointed at.
  d.when(
      [&] {
        user::RECT r{};
        return user::GetMenuItemRect(0, file, 0, &r) != 0;
      },
      [&] {
        user::RECT r{};
        // Positions count from 0 and include the separator: Öffnen 0, Speichern 1, separator 2,
        // Hilfe 3.
        user::GetMenuItemRect(0, file, 3, &r);  // the pointer on "Hilfe" selects it
        user::input::mouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      });
  // Needs no condition of its own, as it follows the step that moved the pointer. The pump lets
  // the selection be drawn before the screen is saved, and the menu is ended last because closing
  // it earlier would lose the picture.
  d.when([&] { return true; },
         [&] {
           pump();
           shot = user::saveScreenPng(path);
           user::EndMenu();
         });
  // With the form's window and its menu bar this gives the rectangle of "Datei" on the bar, and
  // the click goes to its middle.
  user::RECT bar{};
  user::GetMenuItemRect(f->hWnd(), user::GetMenu(f->hWnd()), 0, &bar);
  user::input::click((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2, 0);
  EXPECT_TRUE(d.run()) << d.failures();
  ASSERT_TRUE(shot);
  saved(path);
}

}  // namespace
}  // namespace zrv::kavrin::test
