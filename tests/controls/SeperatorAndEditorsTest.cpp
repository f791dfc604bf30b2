// The separator's thickness rule by version and shape and its stored version; the frame page on
// two frames; the three editors shown modally through their default instances: the fields filled
// in order, "-" greying, OK writing into the entry, the picker's boxes, its colour dialog and its
// leave test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Seperator.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "controls/foundation/pag_Frame.h"
#include "platform/Dispatch.h"
#include "platform/NativeLibrary.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/ResourcePickerUser.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kSeperator = "ZRV_Kavrin.ctl_Seperator";

class Seperator : public ControlTest {};

TEST_F(Seperator, ANewOneKeepsItsLineTwoPixelsThick) {
  auto f = make<forms::Form>(design({}));
  f->show();
  const struct {
    float width, height;
    // A twip is 1/15 pixel, so two pixels are 30. The shorter side becomes the thickness: 3000 x
    // 300 keeps its width and gets height 30. A square counts as upright, so 600 x 600 becomes 30
    // wide.
    float wantWidth, wantHeight;
  } cases[] = {{3000, 300, 3000, 30}, {300, 3000, 30, 3000}, {600, 600, 30, 600}};
  int i = 0;
  for (const auto& c : cases) {
    auto& s = dynamic_cast<ctl_Seperator&>(f->addControl(kSeperator, "sep" + std::to_string(i++)));
    EXPECT_EQ(s.version(), "2.0");
    s.Move(120, 120, c.width, c.height);
    s.redraw();
    EXPECT_EQ(s.Width(), c.wantWidth) << c.width << " x " << c.height;
    EXPECT_EQ(s.Height(), c.wantHeight) << c.width << " x " << c.height;
    // Version 2.0 is the written default: no key, so it reads back as 1.0.
    forms::PropertyBagRef bag = forms::PropertyBagRef::create();
    s.UserControl_WriteProperties(bag);
    EXPECT_TRUE(bag.ReadProperty("Version").isEmpty());
  }
}

TEST_F(Seperator, AStoredOneNeverResizes) {
  // One has no version key and the other says "1.0"; both have to behave alike. By the rule for
  // new ones, 1200 x 600 would shrink to a height of 30.
  auto f = make<forms::Form>(design({Placed{kSeperator, "sepOld", bag({})},
                                     Placed{kSeperator, "sepOne", bag({{"Version", "1.0"}}), 120, 1000}}));
  f->show();
  pump();
  for (const char* name : {"sepOld", "sepOne"}) {
    auto& s = f->control<ctl_Seperator>(name);
    EXPECT_EQ(s.version(), "1.0") << name;
    // Asked for expressly, because a redraw is where the size would be corrected.
    s.redraw();
    EXPECT_EQ(s.Height(), 600) << name;
    EXPECT_EQ(s.Width(), 1200) << name;
  }
  EXPECT_EQ(f->control<ctl_Seperator>("sepOld").ctrlType(), "ctl_Seperator");
}

class FramePage : public ControlTest {};

TEST_F(FramePage, ShowsTheFirstFrameAndWritesBoth) {
  // The two frames start with opposite settings, so a page showing 1 and 0 can only have read them
  // from the first.
  auto f = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Frame", "fraA", bag({{"RamSensitive", true}})},
                                     Placed{"ZRV_Kavrin.ctl_Frame", "fraB", bag({{"AllRefresh", true}}), 2000}}));
  f->show();
  auto& a = f->control<ctl_Frame>("fraA");
  auto& b = f->control<ctl_Frame>("fraB");
  auto host = forms::showPropertyPages({a.self(), b.self()});
  ASSERT_EQ(host->pageCount(), 3);
  // The cast throws if the first page is of another kind, which fails the test before any field is
  // read.
  auto& page = dynamic_cast<pag_Frame&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Frame");
  EXPECT_EQ(dispatch::get(page.input("opt_RamSensitiv").self(), "Value").toLong(), 1);
  EXPECT_EQ(dispatch::get(page.input("opt_AllRefresh").self(), "Value").toLong(), 0);
  EXPECT_FALSE(page.Changed());
  // Filling the page does not mark it as changed; these assignments do. The frames get the values
  // only with apply().
  dispatch::let(page.input("opt_AllRefresh").self(), "Value", Variant(int16_t{1}));
  dispatch::let(page.input("opt_RamSensitiv").self(), "Value", Variant(int16_t{0}));
  EXPECT_TRUE(page.Changed());
  host->apply();
  for (ctl_Frame* fr : {&a, &b}) {
    EXPECT_FALSE(fr->RamSensitive());
    EXPECT_TRUE(fr->AllRefresh());
  }
}

class Editors : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
  }
  void TearDown() override {
    ControlTest::TearDown();
  }
  // The text fields of the editors are combo boxes. The word "template" is needed in the call
  // because the type of f is a parameter.
  template <class F>
  static std::string text(F& f, const char* box) {
    return f.template control<forms::ComboBox>(box).Text();
  }
};

TEST_F(Editors, TheButtonEditorShowsTheStoredScriptAndProposesOne) {
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->TEXT = "&Neu";
  entry->letID("CREATE");
  entry->SCRIPT = "DIALOG.OK();";
  entry->DEFAULT = true;
  auto editor = frm_ControlsButton::current();
  EXPECT_EQ(editor.get(), frm_ControlsButton::current().get()) << "one per thread";
  // The entry has to be set before the editor is shown, since the fields are filled from it.
  editor->vButton = entry;
  std::string shown;
  std::vector<bool> greyed;
  forms::TestDriver d;
  // The steps are registered first, because show(true) does not return until the dialog is closed.
  // What they find goes into variables outside, to be compared after that.
  d.whenModal("frm_ControlsButton", [&](forms::Form& f) {
    shown = text(f, "txt_Script");
    // Choosing another ID replaces the script by the one proposed for it, which is how
    // "DIALOG.CLOSE();" gets into the entry below.
    f.control<forms::ComboBox>("txt_ID").setText("CLOSE");
    // A caption of "-" makes the entry a separator, for which ID, script, icon and the cancel
    // option have no use.
    f.control<forms::ComboBox>("txt_Text").setText("-");
    for (const char* c : {"txt_ID", "txt_Script", "txt_Icon", "but_IconSel", "opt_Cancel"})
      greyed.push_back(!f.control<forms::Control>(c).Enabled());
    // Greyed fields also take the background of the frame around them.
    EXPECT_EQ(f.control<forms::Control>("txt_ID").BackColor(), f.control<forms::Control>("fra_Buttons").BackColor());
    // Any other caption has to enable the fields again.
    f.control<forms::ComboBox>("txt_Text").setText("&Zu");
    EXPECT_TRUE(f.control<forms::Control>("opt_Cancel").Enabled());
    // Closes the dialog, which lets show(true) return.
    forms::TestDriver::click("frm_ControlsButton.but_OK");
  });
  editor->show(true);
  // Fails if the dialog never appeared or a step did not run, so the values below are not compared
  // for nothing.
  ASSERT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(shown, "DIALOG.OK();") << "the stored script wins over the proposed one";
  EXPECT_EQ(greyed, std::vector<bool>(5, true));
  EXPECT_TRUE(editor->vOK);
  EXPECT_EQ(entry->TEXT, "&Zu");
  EXPECT_EQ(entry->ID(), "CLOSE");
  EXPECT_EQ(entry->SCRIPT, "DIALOG.CLOSE();");
  EXPECT_TRUE(entry->DEFAULT);
  EXPECT_FALSE(entry->Cancel);

  // Cancelled: vOK False and the entry unchanged.
  forms::TestDriver c;
  c.whenModal("frm_ControlsButton", [&](forms::Form& f) {
    // The editor is the same instance and vOK is still True from the first round, so the False
    // below has to be set by this one.
    f.control<forms::ComboBox>("txt_Text").setText("Anders");
    forms::TestDriver::click("frm_ControlsButton.but_Cancel");
  });
  editor->show(true);
  ASSERT_TRUE(c.finished()) << c.failures();
  EXPECT_FALSE(editor->vOK);
  EXPECT_EQ(entry->TEXT, "&Zu");
}

TEST_F(Editors, TheCategoryEditorGreysOnlyTheSelectedIcon) {
  NativeLibrary::open("ZRV_Gorvan");  // the dialog library's factory, as on an installed system
  auto entry = make<stavik::cls_CmdBarButton>();
  entry->TEXT = "Daten";
  entry->ICON = "Ico\\20\\a.ico";
  entry->TOOLTIP = "Tipp";
  auto editor = frm_ControlsCat::current();
  editor->vButton = entry;
  const std::string chosen = "Ico\\20\\Computer\\Signs\\OK.ico";
  forms::TestDriver d;
  d.whenModal("frm_ControlsCat", [&](forms::Form& f) {
    // Unlike in the button editor, the second icon and the tooltip stay usable for a separator.
    f.control<forms::ComboBox>("txt_Text").setText("-");
    EXPECT_FALSE(f.control<forms::Control>("txt_Icon").Enabled());
    EXPECT_FALSE(f.control<forms::Control>("but_IconSel").Enabled());
    EXPECT_TRUE(f.control<forms::Control>("txt_IconUS").Enabled());
    EXPECT_TRUE(f.control<forms::Control>("txt_ToolTip").Enabled());
    // The icon button is greyed while the caption is "-", so the caption has to go back before the
    // picker can be opened.
    f.control<forms::ComboBox>("txt_Text").setText("Daten");
    // The picker fills both icons.
    zrv::test::pickResource(chosen, [&] { f.control<forms::CommandButton>("but_IconSel").setValue(true); });
    forms::TestDriver::click("frm_ControlsCat.but_OK");
  });
  editor->show(true);
  ASSERT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(editor->vOK);
  EXPECT_EQ(entry->ICON, chosen);
  // ICONALT was not set above, so its value comes from the picker alone.
  EXPECT_EQ(entry->ICONALT, chosen);
  EXPECT_EQ(entry->TOOLTIP, "Tipp");
}

TEST_F(Editors, ThePickerAnswersItsBoxesAndTheDialog) {
  NativeLibrary::open("ZRV_Gorvan");
  auto picker = frm_ControlsColor::current();
  // The picker closes itself once the pointer is off it: the user's pointer starts on it.
  auto pointerOnPicker = [&picker] {
    // Loaded first, because Left and Top have to be known before the pointer is placed. They are
    // in twips; divided by 15 they are pixels, and 20 more each way lands inside.
    picker->loadForm();
    user::input::mouseMove(static_cast<int>(picker->Left() / 15) + 20, static_cast<int>(picker->Top() / 15) + 20);
  };
  pointerOnPicker();
  forms::TestDriver d;
  d.whenModal("frm_ControlsColor", [&](forms::Form&) { forms::TestDriver::click("frm_ControlsColor.pic_Color(5)"); });
  picker->show(true);
  ASSERT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(picker->vOK);
  // Colours hold red in the lowest byte: 0x00963200 is blue 0x96, green 0x32 and red 0.
  EXPECT_EQ(picker->vColor, 0x00963200);

  // The last cell opens the dialog library's colour dialog: the user types the colour and confirms.
  forms::TestDriver more;
  more.whenModal("frm_ControlsColor", [&](forms::Form&) { forms::TestDriver::click("frm_ControlsColor.pic_Color(12)"); });
  // The colour dialog opens while the picker is still modal, so both steps are registered before
  // the picker is shown.
  more.whenModal("frm_DialogColor", [&](forms::Form& f) {
    // 86, 52 and 18 are 0x56, 0x34 and 0x12, which with red lowest give 0x123456.
    for (const auto& [field, text] : {std::pair{"txt_R", "86"}, std::pair{"txt_G", "52"}, std::pair{"txt_B", "18"}})
      dynamic_cast<forms::TextBox&>(*f.findControl(field)).setText(text);
    std::string ok = "OK";
    // Stands for a click on the bar's OK button. The event takes its argument by reference, hence
    // the named string.
    dynamic_cast<ctl_CmdBar&>(*f.findControl("ctl_Sidebar")).ClickButton.raise(ok);
  });
  // Placed again for the second showing, since the first one ended with the picker closed.
  pointerOnPicker();
  picker->show(true);
  ASSERT_TRUE(more.finished()) << more.failures();
  EXPECT_TRUE(picker->vOK);
  EXPECT_EQ(picker->vColor, 0x123456);
}

TEST_F(Editors, ThePickerClosesOnceThePointerLeavesItAndTheZone) {
  auto picker = frm_ControlsColor::current();
  picker->loadForm();
  // A tick of the real timer between two steps could close the picker too early.
  picker->control<forms::Timer>("tmr_AutoUnload").setEnabled(false);  // the test drives the ticks
  picker->Move(3000, 3000, 1140, 1845);
  // Not modal, so the test goes on while the picker is open.
  picker->show(false);
  auto at = [](double xTwips, double yTwips) {
    user::input::mouseMove(static_cast<int>(xTwips / 15), static_cast<int>(yTwips / 15));
  };
  at(3000 + 300, 3000 + 300);
  picker->autoUnloadTick();
  EXPECT_TRUE(picker->loaded()) << "over the picker";
  // 150 twips are 10 pixels: the pointer is above the top edge but still close to the corner.
  at(3000 + 150, 3000 - 150);
  picker->autoUnloadTick();
  EXPECT_TRUE(picker->loaded()) << "in the zone above its corner";
  // Set to True so that the False at the end shows that closing by itself counts as no choice.
  picker->vOK = true;
  // 1500 to the right is beyond the width of 1140, and 1500 up is far above the zone.
  at(3000 + 1500, 3000 - 1500);
  picker->autoUnloadTick();
  EXPECT_FALSE(picker->loaded()) << "away: closed at the first tick";
  EXPECT_FALSE(picker->vOK);
}

}  // namespace
}  // namespace zrv::kavrin::test
