// Pictures for a person to look at, written to "pictures/" beside the test program: frames in the
// four styles and three modes, hot, pressed, collapsed and with the drop arrow; separators across
// and down; the frame page; the three editors. The test checks only that each picture was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// Goes by the program's own path through /proc, so the pictures land beside it whatever the
// working directory is. A folder that already exists is kept, and the closing slash lets callers
// append a bare file name.
std::string framePictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class FramePictures : public ControlTest {};

// Builds the grid as a form description, loads it as one form, then brings single frames into
// their hot and pressed looks before the one snapshot.
TEST_F(FramePictures, FrameGallery) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmFrames";
  d.root.properties = {{"Width", 13200.0}, {"Height", 9600.0}, {"Caption", std::string("Frames")}};
  for (int row = 0; row < 4; ++row)      // FrameStyle
    for (int col = 0; col < 5; ++col) {  // mode 0, 1, 2, 1 with drop arrow, 2 collapsed
      const int mode = col == 0 ? 0 : col == 1 || col == 3 ? 1 : 2;
      forms::FormNode n;
      n.className = "ZRV_Kavrin.ctl_Frame";
      // Row and column make the name, so fra2_3 is style 2 in the drop arrow column; the steps
      // after loading find their frames by it.
      n.name = "fra" + std::to_string(row) + "_" + std::to_string(col);
      // Columns are 2580 apart for frames 2460 wide, rows 2280 for frames 2040 high. The last
      // column ends at 120 + 4 * 2580 + 2460 = 12900 of 13200 and the last row at 120 + 3 * 2280 +
      // 2040 = 9000 of 9600, so another row or column needs a larger form.
      n.properties = {{"Left", 120.0 + col * 2580},
                      {"Top", 120.0 + row * 2280},
                      {"Width", 2460.0},
                      {"Height", 2040.0},
                      {"PropertyBag",
                       bag({{"FrameStyle", row}, {"FrameMode", mode}, {"DropButton", col == 3},
                            {"FrameExpanded", col != 4}, {"Text", std::string("&Gruppe ") + std::to_string(row)},
                            {"PictureIcon", std::string(row % 2 == 0 ? "Ico\\20\\Computer\\Signs\\OK.ico"
                                                                     : "Ico\\32\\Computer\\Signs\\Information.ico")},
                            {"BorderColor", int32_t{0xE0C0A0}}, {"BackColor", int32_t{0xFFFFFF}},
                            {"FrameColor", int32_t{0xC0A080}}, {"TextColor", int32_t{0}}})}};
      d.root.children.push_back(n);
    }
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  tick();
  pump();
  // Pressed and hot looks on two of them.
  setLong(kCoolEffectsKey, 1);
  // The form has already been shown, so settings may have been read and cached; without this the
  // new value could go unnoticed.
  mdl_Tools::forgetCachedSettings();
  forms::TestDriver::mouseMoveTo("frmFrames.fra3_3", 40, 8);
  auto& pressed = f->control<ctl_Frame>("fra2_3");
  int16_t space = 32, shift = 0;
  pressed.SetFocus();
  // Space is held down across the snapshot and released only afterwards, because the pressed look
  // has to be on screen when the picture is taken.
  pressed.UserControl_KeyDown(space, shift);
  pump();
  const std::string file = framePictureFolder() + "frames.png";
  ASSERT_TRUE(forms::TestDriver::snapshot("frmFrames", file));
  // A written file could still hold next to nothing, so its size is checked as well.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  pressed.UserControl_KeyUp(space, shift);
}

TEST_F(FramePictures, SeparatorsAndThePage) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmSeps";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}, {"Caption", std::string("Separators")}};
  // Two wide and two tall places, each once 30 and once 300 thick. The property bags are empty, so
  // size and position are all that tells the separators apart.
  const struct {
    double l, t, w, h;
  } places[] = {{120, 600, 5000, 30}, {120, 1200, 5000, 300}, {3000, 1800, 30, 1800}, {4000, 1800, 300, 1800}};
  int i = 0;
  for (const auto& p : places) {
    forms::FormNode n;
    n.className = "ZRV_Kavrin.ctl_Seperator";
    n.name = "sep" + std::to_string(i++);
    n.properties = {{"Left", p.l}, {"Top", p.t}, {"Width", p.w}, {"Height", p.h}, {"PropertyBag", bag({})}};
    d.root.children.push_back(n);
  }
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  ASSERT_TRUE(forms::TestDriver::snapshot("frmSeps", framePictureFolder() + "separators.png"));

  auto g = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Frame", "fraA", bag({{"RamSensitive", true}})}}));
  g->show();
  // The page host is kept in a variable so that it can be asked for its form name, which the
  // snapshot goes by.
  auto host = forms::showPropertyPages({g->control<ctl_Frame>("fraA").self()});
  pump();
  ASSERT_TRUE(forms::TestDriver::snapshot(host->Name(), framePictureFolder() + "page-frame.png"));
}

// Two editors are shown modally and pictured from inside a handler; the colour picker is shown
// modeless and pictured directly.
TEST_F(FramePictures, TheEditors) {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->TEXT = "&Neu";
  entry->letID("CREATE");
  entry->SCRIPT = "DIALOG.CREATE();";
  entry->ICON = "Ico\\20\\Computer\\Signs\\New.ico";
  for (const char* name : {"frm_ControlsButton", "frm_ControlsCat"}) {
    forms::TestDriver d;
    bool written = false;
    // Must be set up before show(true), which does not return until the dialog closes. The handler
    // takes the picture first and then clicks Cancel, which lets the loop go on; the result
    // travels out through the captured flag.
    d.whenModal(name, [&](forms::Form& f) {
      pump();
      written = forms::TestDriver::snapshot(name, framePictureFolder() + name + ".png");
      forms::TestDriver::click(std::string(name) + ".but_Cancel");
      (void)f;
    });
    if (std::string(name) == "frm_ControlsButton") {
      frm_ControlsButton::current()->vButton = entry;
      frm_ControlsButton::current()->show(true);
    } else {
      frm_ControlsCat::current()->vButton = entry;
      frm_ControlsCat::current()->show(true);
    }
    // Catches a dialog that never came up, in which case the handler did not run.
    ASSERT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(written) << name;
  }
  auto picker = frm_ControlsColor::current();
  picker->loadForm();
  // Loading comes before showing so that this timer can be stopped first; a tick between show and
  // snapshot could otherwise take the form away.
  picker->control<forms::Timer>("tmr_AutoUnload").setEnabled(false);
  picker->show(false);
  pump();
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_ControlsColor", framePictureFolder() + "frm_ControlsColor.png"));
  // With its timer off the picker has to be unloaded by hand, or the shared instance would stay
  // loaded after the test.
  picker->unloadForm();
}

}  // namespace
}  // namespace zrv::kavrin::test
