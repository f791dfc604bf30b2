// The safety question: the flash's colours tick by tick on two showings; the notice counted down
// by WAIT; the defaults; two and three choices; the knob dragged along the channel, snapping into a
// slot within 5 pixels, bound to its slot below the channel, lifted off a slot; the answers; and
// pictures of the notice, the knob in each slot and a flash frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/common/frm_DialogCritical.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan::test {
namespace {

using forms::TestDriver;
using C = frm_DialogCritical;

constexpr int32_t kRed = 0x000000FF;
constexpr int32_t kWhite = 0x00FFFFFF;

class CriticalDialog : public DialogTest {
 protected:
  static Ref<C> critical(int32_t wait, int choices) {
    auto f = make<C>();
    f->WAIT = wait;
    if (choices >= 2) {
      f->CHOICES()->add("Links");
      f->CHOICES()->add("Rechts");
    }
    if (choices >= 3) f->CHOICES()->add("Mitte");
    return f;
  }
  // The pointer, in pixels of the form's client area, moved with the left button held.
  struct Drag {
    int x, y;
    void by(int dx, int dy) {
      x += dx;
      y += dy;
      TestDriver::mouseMoveTo("frm_DialogCritical", x, y);
    }
  };
  static Drag grab(C& f) {
    TestDriver::mouseDown("frm_DialogCritical.bar_Switch");
    kavrin::ctl_Pannel& k = f.bar_Switch();
    return Drag{static_cast<int>((k.Left() + k.Width() / 2) / DialogForm::pixelsX(1)),
                static_cast<int>((k.Top() + k.Height() / 2) / DialogForm::pixelsY(1))};
  }
  // As showModal; the flash comes first, and the test is its clock: it ticks it to its end.
  // holdClock: the notice's timer is stopped as soon as the window is up, before any message is
  // pumped, so that only the test's own ticks count.
  static bool showCritical(C& form, const std::function<void(C&)>& user, bool holdClock = false) {
    TestDriver d;
    d.whenModal("frm_DialogFlash", [](forms::Form& flash) {
      auto& f = dynamic_cast<frm_DialogFlash&>(flash);
      while (f.loaded()) f.flashTick();
    });
    d.whenModal(form.Name(), [&](forms::Form&) {
      if (holdClock) form.tmr_Wait().setEnabled(false);
      pump();
      user(form);
    });
    d.when([&form] { return !form.loaded(); }, [] {}, 200);
    form.SHOW(Variant(int16_t{1}), Variant::missing());
    d.run(50);
    EXPECT_TRUE(d.finished()) << d.failures();
    return d.finished();
  }
  static float px(int n) { return DialogForm::pixelsX(n); }
  static float py(int n) { return DialogForm::pixelsY(n); }
};

TEST_F(CriticalDialog, FlashHoldsEachColourTwoTicksOnEveryShowing) {
  auto flash = make<frm_DialogFlash>();
  for (int showing = 0; showing < 2; ++showing) {
    flash->loadForm();
    EXPECT_EQ(flash->BackColor(), kRed) << showing;
    EXPECT_EQ(flash->ticks(), 0) << "the count starts at each showing";
    std::vector<int32_t> colours;
    for (int i = 1; i < 10; ++i) {
      flash->flashTick();
      colours.push_back(flash->BackColor());
    }
    EXPECT_EQ(colours, (std::vector<int32_t>{kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite, kRed, kRed})) << showing;
    if (showing == 0) {
      flash->Show(Variant::missing(), Variant::missing());
      flash->flashTick();  // tick 10 closes, without a change of colour
      EXPECT_EQ(flash->loaded(), false);
    } else {
      flash->flashTick();
      EXPECT_FALSE(flash->loaded());
    }
  }
  // A frame as the screen sees it.
  flash->loadForm();
  flash->Show(Variant::missing(), Variant::missing());
  flash->flashTick();
  flash->flashTick();
  picture(*flash, "critical_flash.png");
  flash->unloadForm();
}

TEST_F(CriticalDialog, DefaultsAndTheNoticeCountedDown) {
  auto f = make<C>();
  f->WAIT = 3;
  // The test is the clock: the window's own one-second timer is stopped first, and a tick it gave
  // before the test got here (a loaded machine) is taken back.
  ASSERT_TRUE(showCritical(*f, [&](C& c) {
    c.tmr_Wait().setEnabled(false);
    c.WAIT = 3;
    EXPECT_EQ(c.Caption(), "Sicherheitsabfrage - ACHTUNG!");
    EXPECT_EQ(c.TITLE, "ACHTUNG!");
    EXPECT_EQ(c.TEXT, "Wollen Sie den ausgew\xE4hlten Vorgang wirklich durchf\xFChren?");
    EXPECT_EQ(c.CHOICES()->items(), (std::vector<std::string>{"Ja", "Nein"}));
    EXPECT_EQ(c.ICONS()->count(), 2);
    EXPECT_FALSE(c.lab_Choice(2).Visible()) << "two choices: no middle label";
    EXPECT_EQ(c.lab_Choice(0).Caption(), "Ja");
    EXPECT_FALSE(c.but_OK().Visible()) << "the knob starts on the empty middle slot";
    EXPECT_TRUE(c.bar_Wait().Visible());
    picture(c, "critical_notice.png");
    c.waitTick();
    c.waitTick();
    EXPECT_TRUE(c.bar_Wait().Visible());
    c.waitTick();
    EXPECT_FALSE(c.bar_Wait().Visible()) << "gone at the third tick";
    c.unloadForm();
  }, true));
  EXPECT_FALSE(f->OK) << "closed otherwise";
}

TEST_F(CriticalDialog, ThreeChoicesSelectTheMiddleAtOnce) {
  auto f = critical(0, 3);
  ASSERT_TRUE(showCritical(*f, [&](C& c) {
    EXPECT_FALSE(c.bar_Wait().Visible()) << "WAIT 0: no notice";
    EXPECT_TRUE(c.lab_Choice(2).Visible());
    EXPECT_TRUE(c.but_OK().Visible());
    EXPECT_TRUE(c.lab_Choice(2).FontBold());
    EXPECT_EQ(c.bar_Switch().PICTUREICON(), "") << "given without icons";
    TestDriver::click("frm_DialogCritical.but_OK");
  }));
  EXPECT_TRUE(f->OK);
  EXPECT_EQ(f->RESULT, 3);
  EXPECT_EQ(f->CHOICES()->count(), 3) << "no defaults added";
}

TEST_F(CriticalDialog, TheKnobFollowsTheTrack) {
  auto f = make<C>();
  ASSERT_TRUE(showCritical(*f, [&](C& c) {
    kavrin::ctl_Pannel& knob = c.bar_Switch();
    Drag d = grab(c);
    EXPECT_TRUE(knob.BorderPressed());
    d.by(0, -1);
    EXPECT_FLOAT_EQ(knob.Top(), C::kSlotBottom) << "the first step limits the top";
    d.by(0, -80);
    EXPECT_FLOAT_EQ(knob.Top(), C::kChannelTop);
    // Sideways along the channel, away from a slot: held at the channel's top.
    d.by(-30, 2);
    EXPECT_FLOAT_EQ(knob.Left(), C::kMiddleSlot - px(30));
    EXPECT_FLOAT_EQ(knob.Top(), C::kChannelTop);
    // Within 5 pixels of the left slot it may go down, and goes down inside the slot.
    d.by(-(static_cast<int>((C::kMiddleSlot - C::kLeftSlot) / px(1)) - 30 - 4), 0);
    EXPECT_FLOAT_EQ(knob.Left(), C::kLeftSlot + px(4));
    d.by(0, 4);
    EXPECT_FLOAT_EQ(knob.Top(), C::kChannelTop + py(4));
    d.by(0, 30);
    EXPECT_FLOAT_EQ(knob.Left(), C::kLeftSlot) << "bound to its slot below the channel";
    d.by(40, 40);
    EXPECT_FLOAT_EQ(knob.Left(), C::kLeftSlot) << "no way out sideways";
    EXPECT_FLOAT_EQ(knob.Top(), C::kSlotBottom);
    EXPECT_TRUE(c.but_OK().Visible());
    EXPECT_EQ(c.RESULT, 1);
    EXPECT_EQ(knob.PICTUREICON(), "Ico\\20\\Computer\\Signs\\OK.ico");
    EXPECT_TRUE(c.lab_Choice(0).FontBold());
    pump();
    picture(c, "critical_left.png");
    // Lifted by more than 5 pixels: no choice, no icon.
    d.by(0, -6);
    EXPECT_FALSE(c.but_OK().Visible());
    EXPECT_EQ(knob.PICTUREICON(), "");
    EXPECT_FALSE(c.lab_Choice(0).FontBold());
    // Up, across to the right slot and down.
    d.by(0, -80);
    d.by(static_cast<int>((C::kRightSlot - C::kLeftSlot) / px(1)), 0);
    d.by(0, 80);
    EXPECT_FLOAT_EQ(knob.Left(), C::kRightSlot);
    EXPECT_EQ(c.RESULT, 2);
    TestDriver::mouseUp();
    EXPECT_FALSE(knob.BorderPressed());
    pump();
    picture(c, "critical_right.png");
    // Back to the middle slot, which holds no choice of two.
    d = grab(c);
    d.by(0, -80);
    d.by(-static_cast<int>((C::kRightSlot - C::kMiddleSlot) / px(1)), 0);
    d.by(0, 80);
    TestDriver::mouseUp();
    EXPECT_FLOAT_EQ(knob.Left(), C::kMiddleSlot);
    EXPECT_FALSE(c.but_OK().Visible());
    picture(c, "critical_middle.png");
    // And right again, confirmed.
    d = grab(c);
    d.by(0, -80);
    d.by(static_cast<int>((C::kRightSlot - C::kMiddleSlot) / px(1)), 0);
    d.by(0, 80);
    TestDriver::mouseUp();
    TestDriver::click("frm_DialogCritical.but_OK");
  }));
  EXPECT_TRUE(f->OK);
  EXPECT_EQ(f->RESULT, 2);
}

}  // namespace
}  // namespace zrv::gorvan::test
