// The colour dialog through the dialog front (cls_Dialog.COLOR and QUICKCOLOR) and the test
// driver: the starting colour answered when confirmed at once (also a system colour, by its RGB),
// the old colour after a cancel or the close box, the field, the strip and their double clicks,
// the number fields' corrections, palette picks and the palette edit; and its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <functional>
#include <string>

#include "classlib/resources/cls_GraphicsPalette.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/pictures/ctl_Palette.h"
#include "dialogs/common/frm_DialogColor.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::gorvan {
namespace {

using forms::TestDriver;
constexpr int32_t kStartColour = 0x123456;

class ColorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::resetFormsForTests();
    stavik::mdl_Global::hReg()->STORE()->LONGVAL(stavik::ID_RegKey_User, stavik::cls_APISystem::kRamKey, 256);
  }
  void TearDown() override { forms::resetFormsForTests(); }

  // Opens the dialog through the front with pAction as the user, answering what the front does.
  int32_t choose(int32_t pOld, std::function<void(frm_DialogColor&)> pAction, bool quick = false) {
    TestDriver d;
    d.whenModal("frm_DialogColor", [&](forms::Form& f) { pAction(dynamic_cast<frm_DialogColor&>(f)); });
    const int32_t got = quick ? front->QUICKCOLOR("Farbe", pOld) : front->COLOR("Farbe", pOld);
    EXPECT_TRUE(d.finished()) << d.failures();
    return got;
  }
  // The sidebar's buttons, as the bar reports a click.
  static void press(frm_DialogColor& f, std::string button) { f.ctl_Sidebar().ClickButton.raise(button); }
  static std::string fields(frm_DialogColor& f) {
    return f.txt_R().Text() + "," + f.txt_G().Text() + "," + f.txt_B().Text();
  }

  zrv::test::ScratchRegistry registry;
  Ref<stavik::cls_Dialog> front = make<stavik::cls_Dialog>();
};

TEST_F(ColorDialog, ConfirmedAtOnceAnswersTheStartingColour) {
  std::string shown;
  int32_t preview = 0;
  EXPECT_EQ(choose(kStartColour, [&](frm_DialogColor& f) {
              shown = fields(f);
              preview = f.pan_Color().BorderColor();
              EXPECT_EQ(f.Caption(), "Farbe bestimmen");
              EXPECT_EQ(f.CONNECT()->DIALOG()->CHOICE, 2);
              // The strip holds the starting colour's shades, darker downwards.
              EXPECT_EQ(f.pic_ColorY().Point(1, 0), kStartColour);
              EXPECT_EQ(f.pic_ColorY().ScaleHeight(), 221);
              press(f, "Ok");
            }),
            kStartColour);
  EXPECT_EQ(shown, "86,52,18");
  EXPECT_EQ(preview, kStartColour);
  // A system colour comes back as its RGB value.
  const int32_t windowBack = static_cast<int32_t>(0x80000005u);
  const int32_t rgb = choose(windowBack, [&](frm_DialogColor& f) { press(f, "OK"); }, true);
  EXPECT_GE(rgb, 0);
  int32_t r = 0, g = 0, b = 0;
  stavik::mdl_Global::hGraphics()->COLOR()->SPLIT(windowBack, r, g, b);
  EXPECT_EQ(rgb, r | (g << 8) | (b << 16));
}

TEST_F(ColorDialog, CancelAndTheCloseBoxKeepTheOldColour) {
  EXPECT_EQ(choose(kStartColour, [&](frm_DialogColor& f) {
              TestDriver::clickAt("frm_DialogColor.pic_Colors", 60, 20);
              EXPECT_NE(f.CONNECT()->DIALOG()->COLOR, kStartColour) << "the block follows the screen";
              press(f, "ABORT");
            }),
            kStartColour);
  EXPECT_EQ(choose(kStartColour, [&](frm_DialogColor& f) {
              f.txt_R().setText("1");
              TestDriver::close("frm_DialogColor");
            }),
            kStartColour);
  EXPECT_EQ(choose(kStartColour, [&](frm_DialogColor& f) {
              press(f, "HELP");  // does nothing: the form stays
              EXPECT_TRUE(f.loaded());
              press(f, "Abort");
            }),
            kStartColour);
}

TEST_F(ColorDialog, TheFieldPicksFromTheStripsSecondRow) {
  int32_t fieldPixel = 0;
  const int32_t got = choose(kStartColour, [&](frm_DialogColor& f) {
    fieldPixel = f.pic_Colors().Point(100, 10);
    ASSERT_GE(fieldPixel, 0);
    TestDriver::clickAt("frm_DialogColor.pic_Colors", 100, 10);
    EXPECT_EQ(f.pic_ColorY().Point(1, 0), fieldPixel) << "the strip starts at the pixel";
    press(f, "OK");
  });
  auto scaled = [](int32_t c, int shift) {
    const double v = ((c >> shift) & 0xFF) * 220.0 / 221.0;
    return static_cast<int32_t>(std::nearbyint(v)) << shift;
  };
  EXPECT_EQ(got, scaled(fieldPixel, 0) | scaled(fieldPixel, 8) | scaled(fieldPixel, 16));

  // The strip: a press picks its pixel; outside it nothing changes.
  const int32_t strip = choose(0xFFFFFF, [&](frm_DialogColor& f) {
    f.stripPress(5, 1000);
    EXPECT_EQ(f.CONNECT()->DIALOG()->COLOR, 0xFFFFFF);
    TestDriver::clickAt("frm_DialogColor.pic_ColorY", 3, 110);
    EXPECT_EQ(fields(f), "128,128,128");
    press(f, "OK");
  });
  EXPECT_EQ(strip, 0x808080) << "row 110 of 221 from white: 255 x 111 / 221 rounded";
}

TEST_F(ColorDialog, DoubleClicksOnTheFieldAndTheStripConfirm) {
  const int32_t onField = choose(kStartColour, [&](frm_DialogColor&) {
    TestDriver::doubleClick("frm_DialogColor.pic_Colors");
  });
  EXPECT_NE(onField, kStartColour);
  const int32_t onStrip = choose(0xFFFFFF, [&](frm_DialogColor&) {
    TestDriver::doubleClick("frm_DialogColor.pic_ColorY");
  });
  EXPECT_NE(onStrip, 0xFFFFFF);
  EXPECT_EQ(onStrip & 0xFF, (onStrip >> 8) & 0xFF) << "a grey of the white strip";
}

TEST_F(ColorDialog, TheNumberFieldsReadTheNumberAtTheStartAndCorrectTheRange) {
  struct Case {
    const char* red;
    const char* shownRed;
    int32_t colour;
  };
  const Case cases[] = {{"300", "0", 0x000000}, {"12.5", "12.5", 12}, {"13.5", "13.5", 14}, {"", "", 0},
                        {"  40abc", "  40abc", 40}, {"-1", "0", 0},  {"99999999999", "0", 0}, {"2e2", "2e2", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.red);
    std::string shown;
    const int32_t got = choose(0, [&](frm_DialogColor& f) {
      f.txt_R().setText(c.red);
      shown = f.txt_R().Text();
      EXPECT_EQ(f.pan_Color().BorderColor(), c.colour);
      press(f, "OK");
    });
    EXPECT_EQ(shown, c.shownRed);
    EXPECT_EQ(got, c.colour);
  }
  // Green and blue out of range: the first offending field of the order is reset.
  choose(0, [&](frm_DialogColor& f) {
    f.txt_B().setText("256");
    EXPECT_EQ(f.txt_B().Text(), "0");
    f.txt_G().setText("7");
    EXPECT_EQ(f.CONNECT()->DIALOG()->COLOR, 0x000700);
    press(f, "ABORT");
  });
  // Typed as a user does: the field's text is selected on focus, so typing replaces it.
  const int32_t typed = choose(0x010203, [&](frm_DialogColor& f) {
    TestDriver::type("frm_DialogColor.txt_G", "200");
    EXPECT_EQ(f.txt_G().Text(), "200");
    press(f, "OK");
  });
  EXPECT_EQ(typed, 0x01C803) << "RGB(3, 200, 1)";
}

TEST_F(ColorDialog, PalettePicksAndTheEdit) {
  // A left press on cell 5 fills the fields; the strip keeps its shades.
  int32_t cell5 = 0;
  const int32_t picked = choose(kStartColour, [&](frm_DialogColor& f) {
    kavrin::ctl_Palette& pal = f.ctl_Pal();
    ASSERT_GT(pal.cells().size(), 5u);
    const auto c = pal.cells()[5];
    cell5 = c.color;
    TestDriver::clickAt("frm_DialogColor.ctl_Pal", c.left + 3, c.top + 3);
    EXPECT_EQ(f.paletteIndex(), 5);
    EXPECT_EQ(f.pan_Color().BorderColor(), cell5);
    EXPECT_EQ(f.pic_ColorY().Point(1, 0), kStartColour) << "the strip is not refilled";
    // A right press changes nothing in the dialog.
    const auto c7 = pal.cells()[7];
    TestDriver::clickAt("frm_DialogColor.ctl_Pal", c7.left + 3, c7.top + 3, 1);
    EXPECT_EQ(f.pan_Color().BorderColor(), cell5);
    // Changed in the strip, then written into the palette's fifth colour.
    TestDriver::clickAt("frm_DialogColor.pic_ColorY", 5, 50);
    const int32_t changed = f.pan_Color().BorderColor();
    EXPECT_NE(changed, cell5);
    TestDriver::click("frm_DialogColor.but_PalEdit");
    EXPECT_EQ(pal.Palette()->COLOR(5), changed);
    EXPECT_EQ(pal.cells()[5].color, changed) << "the grid was redrawn";
    press(f, "OK");
  });
  EXPECT_NE(picked, cell5);
  // Without a pick the edit writes the first colour.
  choose(kStartColour, [&](frm_DialogColor& f) {
    f.paletteEdit();
    EXPECT_EQ(f.ctl_Pal().Palette()->COLOR(1), kStartColour);
    press(f, "ABORT");
  });
}

TEST_F(ColorDialog, APictureToLookAt) {
  choose(0x2080C0, [&](frm_DialogColor& f) {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "dialog-color.png").string();
    // The frames first, then what they hold, as a paint pass over the window would.
    for (const auto& c : f.controls())
      if (c->Name().rfind("ctl_Frame", 0) == 0) c->Refresh();
    for (const auto& c : f.controls())
      if (c->Name().rfind("ctl_Frame", 0) != 0) c->Refresh();
    EXPECT_TRUE(TestDriver::snapshot("frm_DialogColor", path));
    EXPECT_GT(std::filesystem::file_size(path), 2000u);
    press(f, "OK");
  });
}

}  // namespace
}  // namespace zrv::gorvan
