// Pictures of the palette grid and the gradient area for a person to look at (written beside the
// test program, in pictures/): the grid in each border style raised, pressed and with the focus
// rectangle, at 24 and 12 MB with RamSensitive, and gradients at 0, 45, 90 and 200 degrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/system/cls_APISystem.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

// Draws palette grids and gradients on forms and saves each form as a picture; the tests check
// only that the snapshot succeeds and the file is larger than 1000 bytes, and leave the look to
// the eye. A test collects Spot records, gallery() turns them into a shown form, and snap() finds
// that form by name, so both must get the same name. The folder is derived from the running
// program's path, so the working directory plays no part.
std::string paletteGalleryFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class PaletteGallery : public PictureTest {
 protected:
  // One control to place: its position and size are in pixels, and its settings travel in the
  // PropertyBag.
  struct Spot {
    std::string progId, name;
    std::vector<std::pair<std::string, Variant>> settings;
    double left, top, width, height;
  };
  static Ref<forms::Form> gallery(const std::string& name, double width, double height, const std::vector<Spot>& spots) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = name;
    // The form's own size is in twips, 15 to a pixel, while ScaleMode 3 makes its children count
    // in pixels: a width of 1060 becomes 15900. The factor 1.0 turns the colour into a double like
    // the other numbers.
    d.root.properties = {{"Width", width * 15}, {"Height", height * 15}, {"ScaleMode", 3.0}, {"BackColor", 0xC8D0D4 * 1.0}};
    for (const Spot& s : spots) {
      forms::FormNode n;
      n.className = s.progId;
      n.name = s.name;
      n.properties = {{"Left", s.left}, {"Top", s.top}, {"Width", s.width}, {"Height", s.height}, {"PropertyBag", bag(s.settings)}};
      d.root.children.push_back(n);
    }
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    tick();
    pump();
    return f;
  }
  void snap(const std::string& formName, const std::string& file) {
    pump();
    const std::string path = paletteGalleryFolder() + file;
    // Has to stop here on failure, because file_size throws when the file does not exist.
    ASSERT_TRUE(forms::TestDriver::snapshot(formName, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
  // Eight grids, styles 0 to 70, in one row, with the given extra settings.
  static std::vector<Spot> styleRow(const std::string& prefix, double top,
                                    std::vector<std::pair<std::string, Variant>> extra) {
    std::vector<Spot> row;
    for (int style = 0; style <= 70; style += 10) {
      std::vector<std::pair<std::string, Variant>> s = {{"BorderStyle", style}, {"BorderColor", 0xD8E4E8},
                                                        {"BackColor", 0xC8D0D4}};
      // Extras go behind the common settings, so the dark row's list holds BorderColor twice, its
      // own value last.
      s.insert(s.end(), extra.begin(), extra.end());
      // Columns are 130 pixels apart: style 70 starts at 8 + 7 * 130 = 918 and ends at 1040,
      // inside the 1060 of the form.
      row.push_back({"ZRV_Kavrin.ctl_Palette", prefix + std::to_string(style), s, 8 + style / 10 * 130.0, top, 122, 100});
    }
    return row;
  }
};

TEST_F(PaletteGallery, GridsInEachStyleRaisedPressedAndFocused) {
  std::vector<Spot> spots = styleRow("palRaised", 8, {});
  // Rows are 108 apart, 100 for the grid and 8 for the gap; the last starts at 332 and ends at
  // 432.
  for (const Spot& s : styleRow("palPressed", 116, {{"BorderPressed", true}})) spots.push_back(s);
  for (const Spot& s : styleRow("palFocus", 224, {{"BorderFocus", true}})) spots.push_back(s);
  for (const Spot& s : styleRow("palDark", 332, {{"BorderColor", 0x303030}, {"BorderPressed", true}})) spots.push_back(s);
  gallery("frmPalettes", 1060, 450, spots);
  snap("frmPalettes", "palette-styles.png");
}

TEST_F(PaletteGallery, GridsInLowMemory) {
  for (int ram : {24, 12}) {
    setLong(stavik::cls_APISystem::kRamKey, ram);
    // Must follow the new memory value and come before the form is built, or the controls could
    // still see the cached one.
    mdl_Tools::forgetCachedSettings();
    const std::string name = "frmPalettes" + std::to_string(ram);
    gallery(name, 1060, 120, styleRow("pal", 8, {{"RamSensitive", true}}));
    snap(name, "palette-" + std::to_string(ram) + "mb.png");
    forms::resetFormsForTests();
  }
}

TEST_F(PaletteGallery, GradientsAtFourAngles) {
  std::vector<Spot> spots;
  int i = 0;
  for (double angle : {0.0, 45.0, 90.0, 200.0}) {
    // The fourth area starts at 8 + 3 * 158 = 482 and ends at 632, inside the 650 of the form.
    spots.push_back({"ZRV_Kavrin.ctl_Gradient", "grd" + std::to_string(i),
                     {{"COLOR1", 0x571800}, {"COLOR2", 0x40C0FF}, {"ANGLE", angle}, {"STRIPES", 64}},
                     8 + i * 158.0, 8, 150, 150});
    ++i;
  }
  gallery("frmGradients", 650, 170, spots);
  snap("frmGradients", "gradients.png");
}

}  // namespace
}  // namespace zrv::kavrin::test
