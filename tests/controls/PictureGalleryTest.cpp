// Pictures of the picture controls for a person to look at (written beside the test program, in
// pictures/): the image at three factors and in low memory, splash screens with header
// alignments, logo and icon, both pages, the zoom pad at rest and with each face pressed, and the
// clock at 15:30 on day 7.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/system/cls_APISystem.h"
#include "controls/pictures/ctl_Clock.h"
#include "controls/pictures/ctl_Dolly.h"
#include "controls/pictures/ctl_Image.h"
#include "controls/pictures/ctl_Splash.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

// Puts picture controls on forms and saves each form, or a property page, as a PNG for a person to
// judge; few checks run beside that. Most tests describe their controls as spots, let gallery
// build and show the form, change what the settings can't carry, and then call snap, which finds
// the window by its name. Whatever should be visible must therefore be done before snap. The files
// go to a folder next to the running program, which is located through /proc/self/exe and so needs
// Linux.
std::string galleryFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class PictureGallery : public PictureTest {
 protected:
  // The position and size are pixels on the form; the settings travel in the control's property
  // bag, not through its setters.
  struct Spot {
    std::string progId, name;
    std::vector<std::pair<std::string, Variant>> settings;
    double left, top, width, height;
  };
  // A light grey form in pixels holding the controls where they are asked for.
  static Ref<forms::Form> gallery(const std::string& name, double width, double height, const std::vector<Spot>& spots) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = name;
    // The form's own size is in twips, 15 to a pixel, so a width of 300 becomes 4500. ScaleMode 3
    // makes the pixel the unit for the children, which is why their values go in unscaled.
    d.root.properties = {{"Width", width * 15}, {"Height", height * 15}, {"ScaleMode", 3.0}, {"BackColor", 0xC8D0D4 * 1.0}};
    for (const Spot& s : spots) {
      forms::FormNode n;
      n.className = s.progId;
      n.name = s.name;
      n.properties = {{"Left", s.left}, {"Top", s.top}, {"Width", s.width}, {"Height", s.height}, {"PropertyBag", bag(s.settings)}};
      d.root.children.push_back(n);
    }
    // The form is built from the written description, so the controls get their settings while
    // loading, as from a saved form.
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    tick();
    pump();
    return f;
  }
  void snap(const std::string& formName, const std::string& file) {
    pump();
    const std::string path = galleryFolder() + file;
    // A failed ASSERT_TRUE leaves snap only: file_size is not asked about a file that may not
    // exist, while the calling test carries on.
    ASSERT_TRUE(forms::TestDriver::snapshot(formName, path)) << file;
    EXPECT_GT(std::filesystem::file_size(path), 500u);
  }
};

TEST_F(PictureGallery, ImagesAtThreeFactorsAndInLowMemory) {
  std::vector<Spot> spots;
  double left = 10;
  for (double factor : {0.5, 1.0, 2.0}) {
    // The size is read before the push, so the names run img0, img1, img2 at left 10, 100 and 190.
    spots.push_back({"ZRV_Kavrin.ctl_Image", "img" + std::to_string(spots.size()),
                     {{"PictureIcon", "Ico\\32\\Computer\\Signs\\Ok.ico"}, {"PictureFactor", factor}}, left, 10, 80, 80});
    left += 90;
  }
  gallery("frmImages", 300, 110, spots);
  snap("frmImages", "image-factors.png");
  forms::resetFormsForTests();

  // The value must be stored and the cached settings dropped before the second form is built, or
  // its controls could still work with the earlier value. Only imgLow is RamSensitive; imgPlain
  // stands beside it for comparison.
  setLong(stavik::cls_APISystem::kRamKey, 16);
  mdl_Tools::forgetCachedSettings();
  gallery("frmImagesLow", 300, 110,
          {{"ZRV_Kavrin.ctl_Image", "imgLow", {{"PictureIcon", "Ico\\32\\Computer\\Signs\\Ok.ico"}, {"RamSensitive", true}}, 10, 10, 80, 80},
           {"ZRV_Kavrin.ctl_Image", "imgPlain", {{"PictureIcon", "Ico\\32\\Computer\\Signs\\Help.ico"}}, 100, 10, 80, 80}});
  snap("frmImagesLow", "image-low-memory.png");
}

TEST_F(PictureGallery, SplashScreens) {
  auto f = gallery("frmSplash", 830, 520,
                   {{"ZRV_Kavrin.ctl_Splash", "splTop", {{"PictureAlign", 4}, {"PictureIcon", "Ico\\32\\Computer\\Signs\\Help.ico"}}, 10, 10, 400, 247},
                    {"ZRV_Kavrin.ctl_Splash", "splCentre", {{"PictureAlign", 1}, {"PictureFactor", 2.0}}, 420, 10, 400, 247},
                    {"ZRV_Kavrin.ctl_Splash", "splBottom", {{"PictureAlign", 10}, {"ShowTalvor", false}}, 10, 265, 400, 247},
                    {"ZRV_Kavrin.ctl_Splash", "splPlain", {{"ShowTalvor", false}}, 420, 265, 400, 247}});
  // splPlain is left out, so one splash shows how the layout looks without a header.
  for (const char* name : {"splTop", "splCentre", "splBottom"})
    f->control<ctl_Splash>(name).setPictureHeader(solidPicture(180, 50, 0xFFE8C040u, 0xFF604010u));
  f->control<ctl_Splash>("splCentre").setPICTUREICONPIC(solidPicture(16, 16, 0xFF30A050u, 0xFFFF00FFu));
  snap("frmSplash", "splash.png");
}

TEST_F(PictureGallery, BothPages) {
  auto f = gallery("frmPaged", 500, 300,
                   {{"ZRV_Kavrin.ctl_Image", "imgA", {{"PictureFactor", 0.5}}, 10, 10, 40, 40},
                    {"ZRV_Kavrin.ctl_Splash", "splA", {{"PictureAlign", 6}, {"PictureOffX", 4}}, 60, 10, 400, 247}});
  // The two controls differ in type, so they are fetched as forms::UserControl, and the first
  // letter of the name picks the file name.
  for (const char* name : {"imgA", "splA"}) {
    auto host = forms::showPropertyPages({f->control<forms::UserControl>(name).self()});
    host->selectPage(0);
    pump();
    snap(host->Name(), std::string("page-") + (name[0] == 'i' ? "image" : "splash") + ".png");
    // snap looks a host up by name, so this one goes before the next is shown.
    host->unloadForm();
  }
}

TEST_F(PictureGallery, ZoomPadAtRestAndWithEachFacePressed) {
  // Entry 0 is the pad at rest; its -1, -1 is never sent, as the pressing loop starts at 1.
  const struct {
    const char* face;
    int x, y;
  } presses[] = {{"rest", -1, -1},  {"d03", 40, 190},  {"d04", 160, 190}, {"d05", 100, 53},
                 {"d06", 160, 113}, {"d07", 100, 174}, {"d08", 40, 113},  {"d09", 100, 78},
                 {"d10", 135, 113}, {"d11", 100, 149}, {"d12", 64, 113},  {"d13", 100, 113}};
  std::vector<Spot> spots;
  // Four pads to a row, 210 pixels apart: i = 5 gives column 1 and row 1, so left and top are both
  // 220. The division i / 4 has to stay in whole numbers, before the cast.
  for (size_t i = 0; i < std::size(presses); ++i)
    spots.push_back({"ZRV_Kavrin.ctl_Dolly", "dol" + std::to_string(i), {{"OffsetX", 0}, {"OffsetY", 0}},
                     10 + 210.0 * static_cast<double>(i % 4), 10 + 210.0 * static_cast<double>(i / 4), 200, 200});
  auto f = gallery("frmDolly", 850, 640, spots);
  for (size_t i = 1; i < std::size(presses); ++i) {
    auto& d = f->control<ctl_Dolly>("dol" + std::to_string(i));
    // The point is relative to the pad, not the form. No button release follows, so the faces are
    // still pressed when the picture is taken.
    d.UserControl_MouseDown(1, 0, static_cast<float>(presses[i].x), static_cast<float>(presses[i].y));
    EXPECT_EQ(d.shownFace(), presses[i].face);
  }
  snap("frmDolly", "dolly.png");

}

TEST_F(PictureGallery, ClockAtHalfPastThreeOnTheSeventh) {
  const Date d = *datetime::fromParts(datetime::Parts{2026, 12, 7, 15, 30, 0, 0});
  // Set before the form exists, so the control reads the fixed time from its first drawing on.
  clock::setSource(clock::Source{[d] { return d; }, {}});
  auto f = gallery("frmClock", 160, 160, {{"ZRV_Kavrin.ctl_Clock", "clkA", {}, 10, 10, 133, 134}});
  f->control<ctl_Clock>("clkA").hDraw();
  snap("frmClock", "clock.png");
  // Reached even when snap fails, since its assertion ends only snap; later tests get the real
  // time back.
  clock::resetSource();
}

}  // namespace
}  // namespace zrv::kavrin::test
