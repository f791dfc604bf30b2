// Pictures for a person to look at, written to "pictures/" beside the test program: panels in
// every border style and fill with icon, caption, links, pressed, focus and hot looks; the panel's
// pages, the Styles page and the Info page. The test checks only that each picture was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/pag_Info.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Paints panels and property pages and saves them as image files for a person to look at. The
// folder is found from the running program through /proc/self/exe, so the working directory does
// not matter; it is made when absent, and the returned path ends in a slash so that a file name
// can be appended. Each test shows its form or host, lets pending events run so that the painting
// is done, and then takes the snapshot by the form's name.
std::string pannelPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class PannelPictures : public ControlTest {};

TEST_F(PannelPictures, PanelGallery) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmGallery";
  d.root.properties = {{"Width", 11400.0}, {"Height", 8400.0}, {"Caption", std::string("Panels")}};
  // Each column takes one border style and each row one fill, 0 to 5. Rows 1 to 4 add a link
  // caption, the pressed look, the focus border and the hover effect in turn.
  const int32_t styles[] = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 9; ++col) {
      forms::FormNode n;
      n.className = "ZRV_Kavrin.ctl_Pannel";
      n.name = "pnl" + std::to_string(row) + "_" + std::to_string(col);
      // Only the even columns carry an icon, so each row shows the caption both with and without a
      // picture.
      std::vector<std::pair<std::string, Variant>> b = {
          {"BorderStyle", styles[col]}, {"BorderFill", int32_t{row}}, {"BorderColor", int32_t{0xE0C0A0}},
          {"BorderColor2", int32_t{0x806040}}, {"BackColor", int32_t{0xF0F0F0}}, {"TextColor", int32_t{0}},
          {"Text", std::string(row == 1 ? "<b>Link</b> <a href=\"x\">hier</a>" : "&Feld")},
          {"PictureIcon", std::string(col % 2 == 0 ? "Ico\\32\\Computer\\Signs\\Information.ico" : "")},
          {"PictureFactor", 0.5}, {"BorderPressed", row == 2}, {"BorderFocus", row == 3},
          {"MouseOverEffect", row == 4}, {"BorderShadow", true}};
      // The steps leave 90 between columns and 160 between rows. The last panel ends at 120 + 8 *
      // 1230 + 1140 = 11100 across and 7760 down, inside the form's 11400 by 8400.
      n.properties = {{"Left", 120.0 + col * 1230},
                      {"Top", 120.0 + row * 1300},
                      {"Width", 1140.0},
                      {"Height", 1140.0},
                      {"PropertyBag", bag(b)}};
      d.root.children.push_back(n);
    }
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  tick();
  pump();
  const std::string file = pannelPictureFolder() + "panels.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frmGallery", file));
  // The size only rules out an empty or broken file; whether the picture looks right is left to
  // the viewer.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(PannelPictures, Pages) {
  zrv::test::TempFolder folder;
  // The order matters: the style folder is set first, the style is saved into it, and only then do
  // the pages open, so the Styles page has a file to show.
  setStyleFolder(folder.path().string());
  auto f = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Pannel", "pnlA", bag({{"Text", "&Daten"}})}}));
  f->show();
  pump();
  f->control<ctl_Pannel>("pnlA").ctrlSaveStyle(folder.file("Blau.ctl_Pannel.zrv-csy"));
  auto host = forms::showPropertyPages({f->control<ctl_Pannel>("pnlA").self()});
  const char* names[] = {"page-looks.png", "page-text.png", "page-styles.png", "page-info.png"};
  // The loop below indexes names with the page number, so a differing page count must end the test
  // first.
  ASSERT_EQ(host->pageCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    host->selectPage(i);
    pump();
    const std::string file = pannelPictureFolder() + names[i];
    ASSERT_TRUE(forms::TestDriver::snapshot(host->Name(), file)) << names[i];
  }
  auto& info = dynamic_cast<pag_Info&>(host->page(3));
  // The program may or may not have a link target set, so the link's visibility is compared with
  // that rather than with a fixed value.
  EXPECT_EQ(info.link()->Visible(), !pag_Info::linkTarget().empty());
}

}  // namespace
}  // namespace zrv::kavrin::test
