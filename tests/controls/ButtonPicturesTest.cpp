// Pictures for a person to look at, written to "pictures/" beside the test program: buttons in the
// colour and caption presets and every border, drop and split buttons, transparent buttons on a
// coloured form, the default, focused, hot and pressed looks; the command bar in its three layouts
// with a hot and a focused button; the button's two pages and the bar's page. The test checks only
// that each picture was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// The folder is found through the running program's own path, a Linux link, so the working
// directory does not matter. An existing folder is kept, and the closing slash lets callers append
// a file name directly.
std::string buttonPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class ButtonPictures : public ControlTest {
 protected:
  // Position and size are properties of the form's child itself, while the button's own settings
  // travel in its PropertyBag, the way a saved form holds them.
  static forms::FormNode node(const std::string& name, double left, double top, double width, double height,
                              const std::vector<std::pair<std::string, Variant>>& settings) {
    forms::FormNode n;
    n.className = "ZRV_Kavrin.ctl_Button";
    n.name = name;
    n.properties = {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}, {"PropertyBag", bag(settings)}};
    return n;
  }
  // Messages are pumped on both sides of the tick so that drawing still waiting is done before the
  // picture is taken. A failed snapshot leaves only this helper, before the size of a missing file
  // is asked for, and the calling test goes on. The size limit catches nearly empty files.
  void snap(const char* form, const char* file) {
    pump();
    tick();
    pump();
    const std::string path = buttonPictureFolder() + file;
    ASSERT_TRUE(forms::TestDriver::snapshot(form, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

TEST_F(ButtonPictures, ButtonGallery) {
  // The setting is written first and the cache dropped afterwards, before any button exists, so
  // the buttons cannot draw with an older cached value.
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmButtons";
  d.root.properties = {{"Width", 12000.0}, {"Height", 4100.0}, {"Caption", std::string("Buttons")}};
  // Rows 1 and 2: the colour presets and the caption presets (design 1, fields unset).
  const int32_t presets[] = {10, 11, 12, 13, 20, 21, 22, 23, 24, 30, 31, 32};
  // Six buttons to a row: i = 7 gives column 1 and row 1, so left 120 + 1950 = 2070 and top 120 +
  // 480 = 600. With a width of 1890 a gap of 60 remains between neighbours.
  for (int i = 0; i < 12; ++i)
    d.root.children.push_back(node("btnPreset" + std::to_string(i), 120 + (i % 6) * 1950, 120 + (i / 6) * 480, 1890, 420,
                                   {{"Design", 1}, {"DesignButton", presets[i]}, {"Text", std::string()},
                                    {"BorderColor", kUnsetColor}, {"BorderColor2", kUnsetColor},
                                    {"TextColor", kUnsetColor}, {"TextBorderColor", kUnsetColor}}));
  // Rows 3 and 4: every border with the metallic fill, then with a gradient and no shadow.
  const int32_t borders[] = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  // Both rows show the same nine borders one above the other, so fill and shadow can be compared
  // by column. The last column starts at 120 + 8 * 1290 = 10440 and ends at 11640, inside the
  // form's width of 12000.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 9; ++i)
      d.root.children.push_back(node("btnBorder" + std::to_string(row) + std::to_string(i), 120 + i * 1290,
                                     1200 + row * 720, 1200, 540,
                                     {{"BorderStyle", borders[i]}, {"BorderFill", row == 0 ? 5 : 3},
                                      {"BorderShadow", row == 0}, {"BorderColor", int32_t{0xE0D0C0}},
                                      {"BorderColor2", int32_t{0x906040}}, {"BackColor", int32_t{0x90C0E0}},
                                      {"Text", "&Rand " + std::to_string(borders[i])},
                                      {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\OK.ico")}}));
  // Row 5: drop, split, transparent round and square, default, focus, hot, pressed, disabled.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Variant>>>> looks = {
      {"btnDrop", {{"DropButton", true}, {"Text", "&Drop"}, {"BorderStyle", 70}, {"BorderFill", 5}}},
      {"btnSplit", {{"DropSeperate", true}, {"DropButton", true}, {"Text", "&Split"}, {"BorderStyle", 70},
                    {"BorderFill", 5}}},
      {"btnClear", {{"BackStyle", 1}, {"BorderStyle", 70}, {"BorderFill", 5}, {"Text", "&Rund"},
                    {"BackColor", int32_t{0x90C0E0}}}},
      {"btnClear2", {{"BackStyle", 1}, {"BorderStyle", 20}, {"BorderFill", 1}, {"Text", "&Klar"},
                     {"BackColor", int32_t{0x90C0E0}}}},
      {"btnDefault", {{"Text", "&Standard"}, {"BorderStyle", 70}, {"BorderFill", 5}}},
      {"btnFocus", {{"Text", "&Fokus"}, {"BorderStyle", 60}, {"BorderFill", 5}}},
      {"btnHot", {{"Text", "&Hei\xDF"}, {"BorderStyle", 70}, {"BorderFill", 5}}},
      {"btnPressed", {{"Text", "&Gedr\xFC" "ckt"}, {"BorderStyle", 70}, {"BorderFill", 5}}},
      {"btnOff", {{"Text", "&Aus"}, {"BorderStyle", 70}, {"BorderFill", 5}, {"Enabled", false}}},
  };
  // Uses the same column step of 1290 as the border rows, so all nine looks line up below them.
  for (size_t i = 0; i < looks.size(); ++i)
    d.root.children.push_back(node(looks[i].first, 120 + static_cast<double>(i) * 1290, 2760, 1200, 540,
                                   looks[i].second));
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  // The same colour as the BackColor of the two transparent buttons, set before the form is shown.
  f->setBackColor(0x90C0E0);
  f->show();
  pump();
  // Default, focus, pressed and hot are states and not stored settings, so they are brought about
  // on the live form, after it is shown.
  f->control<ctl_Button>("btnDefault").setDefault(true);
  f->control<ctl_Button>("btnFocus").SetFocus();
  int16_t space = 32;
  // Only the key press is sent and no release, so the button is still held down when the picture
  // is taken.
  f->control<ctl_Button>("btnPressed").UserControl_KeyDown(space, 0);
  // The pointer is moved last, so nothing done before the snapshot takes it off the hot button
  // again.
  forms::TestDriver::mouseMoveTo("frmButtons.btnHot", 20, 20);
  snap("frmButtons", "buttons.png");
}

TEST_F(ButtonPictures, CommandBars) {
  const char* names[] = {"bar-status.png", "bar-bottom.png", "bar-side.png"};
  // Each style gets a fresh form and bar, so no hot or focused entry carries over from one picture
  // to the next.
  for (int32_t style = 1; style <= 3; ++style) {
    auto f = make<forms::Form>(design({}));
    f->show();
    auto& bar = dynamic_cast<ctl_CmdBar&>(f->addControl("ZRV_Kavrin.ctl_CmdBar", "barA"));
    bar.setVisible(true);
    bar.BUTTONS()->CREATE("NEW", "&Anlegen", "Ico\\20\\Computer\\Signs\\Next.ico");
    bar.letbutNext(true);
    bar.letTEXT("Bereit - 3 Eintr\xE4ge");
    bar.letStyle(style);
    bar.ButtonsChanged();
    pump();
    // In the status line layout the bar has entries but no items, so there is nothing to focus or
    // point at and reading the first item would be out of range.
    if (!bar.items().empty()) {
      bar.SetFocus();
      int16_t right = 39;
      bar.UserControl_KeyDown(right, 0);
      const CmdBarItem& hot = bar.items()[0];
      // The target lies 100 units inside the item's left and top edges. The division by 15 turns
      // the item's units into those the driver expects.
      forms::TestDriver::mouseMoveTo("frmTest.barA", (hot.Left + 100) / 15, (hot.Top + 100) / 15);
    }
    snap("frmTest", names[style - 1]);
    // Every round's form answers to the name "frmTest", and the snapshot finds its form by name,
    // so the old one is removed before the next is made.
    forms::resetFormsForTests();
  }
}

TEST_F(ButtonPictures, Pages) {
  auto f = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Button", "btnA", bag({{"Text", "&Daten"}})}}));
  f->show();
  pump();
  auto host = forms::showPropertyPages({f->control<ctl_Button>("btnA").self()});
  const char* names[] = {"button-page-looks.png", "button-page-text.png"};
  for (int32_t i = 0; i < 2; ++i) {
    // A snapshot shows only the page in front, so each page is selected and drawn before its
    // picture is taken.
    host->selectPage(i);
    pump();
    const std::string file = buttonPictureFolder() + names[i];
    ASSERT_TRUE(forms::TestDriver::snapshot(host->Name(), file)) << names[i];
  }
  // The button's page host is closed before the bar's is opened, so the two are not open together.
  host->unloadForm();

  auto& bar = dynamic_cast<ctl_CmdBar&>(f->addControl("ZRV_Kavrin.ctl_CmdBar", "barA"));
  bar.BUTTONS()->CREATE("NEW", "&Anlegen", "Ico\\20\\Computer\\Signs\\OK.ico");
  bar.BUTTONS()->CREATE("DEL", "&L\xF6schen");
  auto barHost = forms::showPropertyPages({bar.self()});
  // Lets the newly opened page finish drawing before the snapshot.
  pump();
  const std::string file = buttonPictureFolder() + "bar-page.png";
  ASSERT_TRUE(forms::TestDriver::snapshot(barHost->Name(), file));
}

}  // namespace
}  // namespace zrv::kavrin::test
