// Pictures of the window chrome for a person to look at (written beside the test program, in
// pictures/): status bars at the three memory levels, the menu footer, the title strip with links,
// and headers with each background, the icon frame, the logos and the six fade designs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/system/cls_APISystem.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_MenuFooter.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ChromeFixture.h"

namespace zrv::kavrin::test {
namespace {

std::string chromePictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class ChromePictures : public ChromeTest {
 protected:
  // A form of pPixels x pHeight pixels holding the controls one below the other, each as wide as
  // the form, in pixel scale.
  static std::string gallery(const std::string& name, int width, const std::vector<std::pair<std::string, Placed>>& items,
                      const std::vector<int>& heights) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = name;
    int total = 0;
    for (int h : heights) total += h + 4;
    d.root.properties = {{"Width", (width + 8) * 15.0}, {"Height", (total + 40) * 15.0}, {"ScaleMode", 3.0}};
    int top = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      forms::FormNode n;
      n.className = items[i].second.progId;
      n.name = items[i].second.name;
      n.properties = {{"Left", 0.0}, {"Top", static_cast<double>(top)}, {"Width", static_cast<double>(width)},
                      {"Height", static_cast<double>(heights[i])}, {"PropertyBag", items[i].second.bag}};
      d.root.children.push_back(n);
      top += heights[i] + 4;
    }
    return forms::writeFormDescription(d);
  }

  void snap(const std::string& formName, const std::string& file) {
    pump();
    const std::string path = chromePictureFolder() + file;
    ASSERT_TRUE(forms::TestDriver::snapshot(formName, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

TEST_F(ChromePictures, StatusBarsAtThreeMemoryLevels) {
  for (int ram : {40, 20, 10}) {
    setLong(stavik::cls_APISystem::kRamKey, ram);
    mdl_Tools::forgetCachedSettings();
    const std::string name = "frmBars" + std::to_string(ram);
    auto f = make<forms::Form>(gallery(
        name, 400, {{"", Placed{"ZRV_Kavrin.ctl_StatusBar", "barText", bag({{"Text", "Bereit - " + std::to_string(ram) + " MB"}, {"RamSensitive", true}})}}},
        {25}));
    f->show();
    snap(name, "statusbar-" + std::to_string(ram) + "mb.png");
    forms::resetFormsForTests();
  }
}

TEST_F(ChromePictures, FooterAndTitleStrip) {
  // Each under the tool bar and beside the side bar, on a form of its own.
  auto f = open({{"ZRV_Kavrin.ctl_MenuFooter", "ftrMenu", {}, {}}});
  snap("frmTest", "footer.png");
  EXPECT_FLOAT_EQ(f->control<ctl_MenuFooter>("ftrMenu").Left(), 1200);
  EXPECT_FLOAT_EQ(f->control<ctl_MenuFooter>("ftrMenu").Top(), 420);
  forms::resetFormsForTests();
  open({{"ZRV_Kavrin.ctl_Title", "ttlHead",
         {{"Title", "Dateien <A HREF=\"HTTP://example.org\">kopieren</A>"},
          {"Text", "W\xE4hlen Sie die Dateien aus und klicken Sie auf <A HREF=\"DIALOG.OK();\">OK</A>. <B>Fett</B> "
                   "und <I>kursiv</I> gehen auch, und ein langer Text bricht in die zweite Zeile um."},
          {"BackColor", int32_t(0xB56A00)}, {"BorderColor", int32_t(0xFFFFFF)}},
         {}}});
  snap("frmTest", "title.png");
}

TEST_F(ChromePictures, HeadersWithEachBackgroundAndDesign) {
  std::vector<std::pair<std::string, Placed>> items;
  std::vector<int> heights;
  const int32_t blue = 0xB56A00, dark = 0x571800;
  for (int back : {0, 1, 2, 3, 4, 7}) {
    items.push_back({"", Placed{"ZRV_Kavrin.ctl_Header", "hdrBack" + std::to_string(back),
                                bag({{"BackStyle", back}, {"BackColor", back == 1 ? dark : blue}, {"BackColor2", dark},
                                     {"Style", back == 7 ? 0 : back}, {"ShowIconBorder", true}, {"ShowTalvor", back % 2 == 0},
                                     {"ShowQuardine", back % 2 == 1}, {"PictureIcon", "Ico\\32\\Computer\\Signs\\Information.ico"},
                                     {"Title", "Hintergrund " + std::to_string(back)},
                                     {"Text", "Der Text darunter mit <B>Auszeichnung</B>"}})}});
    heights.push_back(77);
  }
  items.push_back({"", Placed{"ZRV_Kavrin.ctl_Header", "hdrDesign5",
                              bag({{"BackStyle", 1}, {"BackColor", int32_t(0x303030)}, {"Style", 5}, {"ShowTalvor", false},
                                   {"Title", "Design 5 (Gold)"}})}});
  heights.push_back(77);
  auto f = make<forms::Form>(gallery("frmHeaders", 652, items, heights));
  f->show();
  snap("frmHeaders", "headers.png");
}

}  // namespace
}  // namespace zrv::kavrin::test
