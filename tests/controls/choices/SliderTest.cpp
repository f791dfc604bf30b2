// The slider on real forms: the thumb from ChangeLarge, the ticks, the value rules, presses on the
// thumb and the track, drags past the ends, the hot look ending through the queue, and ranges that
// are reversed, empty or absurd.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/buttons/ctl_Slider.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

using forms::TestDriver;

// A slider and an empty neighbour are placed on a form, and the tests move and press the pointer
// at computed pixels, then compare the value, the thumb's rectangle and the log of events. The
// loader connects the handlers after the form is built, so events from loading are not recorded.
// The usual geometry is a track from x 5 to 305, a range of 0 to 100 and a start value of 50.
// Setters move the thumb without an event; pointer actions do raise them.
class Slider : public ChoiceTest {
 protected:
  // A slider 310 x 30 pixels: with the outer face and BorderWidth 5, a 300-pixel track.
  ctl_Slider& load(const Settings& settings = {}) {
    form = loadNodes({node("ZRV_Kavrin.ctl_Slider", "sldA", settings, 120, 120, 310 * 15, 450),
                      node("PictureBox", "picOut", {}, 120, 1500, 1500, 600)});
    auto& s = form->control<ctl_Slider>("sldA");
    conns.emplace_back(s.Scroll.connect([this](double& v) { log.push_back("Scroll " + num(v)); }));
    conns.emplace_back(s.Change.connect([this](double& v) { log.push_back("Change " + num(v)); }));
    conns.emplace_back(s.Click.connect([this] { log.push_back("Click"); }));
    return s;
  }
  // Goes through Variant so that expected and logged texts use the same decimal sign.
  static std::string num(double v) { return Variant(v).toString(); }
  Ref<forms::Form> form;
  std::vector<std::string> log;
  std::vector<ScopedConnection> conns;
};

TEST_F(Slider, ThumbAndTicksFollowTheRange) {
  auto& s = load({{"TicksInterval", 30.0}});
  EXPECT_EQ(s.thumb().width, 30);
  // The thumb takes 10 / 100 of the 300 pixels, which is 30. The remaining 270 pixels serve 100
  // units, so 50 puts the left edge 135 pixels into the track.
  EXPECT_DOUBLE_EQ(s.pixelsPerUnit(), 2.7);
  EXPECT_EQ(s.thumb().left, 5 + 135);
  EXPECT_EQ(s.tickValues(), (std::vector<double>{0, 30, 60, 90, 100})) << "always the maximum";
  // One unit in 100 would give a thumb of 3 pixels, too narrow to grasp.
  s.letChangeLarge(1);
  EXPECT_EQ(s.thumb().width, 10) << "10 pixels at least";
  s.letTicksInterval(0);
  EXPECT_TRUE(s.tickValues().empty());
  // Zero is replaced when set, and the getter returns the replacement.
  s.letChangeLarge(0);
  s.letChangeSmall(0);
  EXPECT_EQ(s.ChangeLarge(), 10) << "a tenth of the range, stored";
  EXPECT_EQ(s.ChangeSmall(), 1) << "a hundredth";
  // Stepping through the range at this interval would take about 1e302 steps, so the number of
  // ticks has to be bound by the track's columns. The maximum still gets its tick.
  s.letTicksInterval(1e-300);
  EXPECT_LE(s.tickValues().size(), 302u) << "one tick a column at most, and the paint returns";
  EXPECT_EQ(s.tickValues().back(), 100);
}

TEST_F(Slider, ValueRules) {
  auto& s = load();
  s.letValueCur(42.9);
  EXPECT_EQ(s.ValueCur(), 42) << "the whole part";
  s.letValueCur(-3);
  EXPECT_EQ(s.ValueCur(), 0);
  // Not a number falls back to the minimum, since comparisons with it are false and plain clamping
  // could let it through.
  s.letValueCur(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(s.ValueCur(), 0);
  s.letValueInt(false);
  s.letValueCur(2.5);
  EXPECT_EQ(s.ValueCur(), 2.5);
  // Switching the rule on applies it at once to the value already held: 2.5 becomes 2.
  s.letValueInt(true);
  EXPECT_EQ(s.ValueCur(), 2);
  EXPECT_TRUE(log.empty()) << "lets raise no events";
}

TEST_F(Slider, PressesOnTheThumbAndTheTrack) {
  auto& s = load();
  // The thumb covers 140 to 169, so both this point and the centre at 155, where the press lands,
  // are on it.
  TestDriver::mouseMoveTo("frmTest.sldA", 150, 15);
  EXPECT_TRUE(s.hot());
  TestDriver::mouseDown("frmTest.sldA");
  TestDriver::mouseUp();
  EXPECT_TRUE(log.empty()) << "press and release on a whole value: silent";

  s.letValueInt(false);
  s.letValueCur(2.5);
  // The press below lands at the centre again, far from the thumb at this value. It still counts
  // as a grasp of the thumb, because the hot state left by this move decides.
  TestDriver::mouseMoveTo("frmTest.sldA", s.thumb().left + 5, 15);
  ASSERT_TRUE(s.hot());
  TestDriver::mouseDown("frmTest.sldA");
  TestDriver::mouseUp();
  // A fractional value is reported even though nothing moved, unlike the whole value above.
  EXPECT_EQ(log, (std::vector<std::string>{"Change " + num(2.5), "Click"}));

  log.clear();
  s.letValueInt(true);
  s.letValueCur(0);
  TestDriver::mouseMoveTo("frmTest.sldA", 250, 15);
  EXPECT_FALSE(s.hot()) << "off the thumb";
  TestDriver::mouseDown("frmTest.sldA");  // at the centre, x 155: on the track
  // The 15 is half the thumb and the 5 the border, so the thumb's middle comes to lie under the
  // pointer. The events come with the press, before the button is released.
  EXPECT_EQ(s.ValueCur(), 50) << "centred under the pointer: (155 - 15 - 5) / 2.7";
  EXPECT_TRUE(s.hot());
  EXPECT_EQ(log, (std::vector<std::string>{"Change 50", "Click"}));
  log.clear();
  // The same sum gives (2 - 20) / 2.7, about -7, and at 308 about 107, so both ends have to be
  // clamped.
  TestDriver::mouseMoveTo("frmTest.sldA", 2, 15);
  EXPECT_EQ(s.ValueCur(), 0) << "dragged past the left end";
  TestDriver::mouseMoveTo("frmTest.sldA", 308, 15);
  EXPECT_EQ(s.ValueCur(), 100) << "and past the right end";
  TestDriver::mouseUp();
  // Each move of the drag raises Scroll, while Change and Click wait for the release and carry the
  // final value.
  EXPECT_EQ(log, (std::vector<std::string>{"Scroll 0", "Scroll 100", "Change 100", "Click"}));
}

TEST_F(Slider, LeavingTheWindowEndsTheHotLookWithinOneTick) {
  auto& s = load();
  TestDriver::mouseMoveTo("frmTest.sldA", 150, 15);
  ASSERT_TRUE(s.hot());
  tick();
  EXPECT_TRUE(s.hot()) << "still over its window";
  // The slider gets no move for this, so its poll has to find that the pointer has gone.
  TestDriver::mouseMoveTo("frmTest.picOut", 20, 20);
  tick();
  EXPECT_FALSE(s.hot());
}

TEST_F(Slider, DegenerateRangesStayFinite) {
  auto& s = load();
  s.letValueMin(100);
  s.letValueMax(0);
  // As both ends are set in turn, the value is held to the maximum last and ends at 0, although
  // the minimum is 100.
  EXPECT_EQ(s.ValueCur(), 0);
  EXPECT_GE(s.thumb().left, 5);
  EXPECT_LE(s.thumb().left + s.thumb().width, 305);
  // The range is now 0, and any share of it would divide by zero. The press and drag below must
  // still leave 50.
  s.letValueMin(50);
  s.letValueMax(50);
  EXPECT_EQ(s.thumb().left, 5) << "an empty range: the thumb at the left end";
  EXPECT_EQ(s.thumb().width, 10);
  TestDriver::mouseMoveTo("frmTest.sldA", 250, 15);
  TestDriver::mouseDown("frmTest.sldA");
  TestDriver::mouseMoveTo("frmTest.sldA", 280, 15);
  TestDriver::mouseUp();
  EXPECT_EQ(s.ValueCur(), 50);
  // The difference between these ends overflows a double to infinity, so ratios built from it may
  // be no number at all. Just the bounds of the thumb and the ticks are checked.
  const double huge = std::numeric_limits<double>::max();
  s.letValueMin(-huge);
  s.letValueMax(huge);
  s.letChangeLarge(std::numeric_limits<double>::infinity());
  EXPECT_LE(s.thumb().width, 300);
  EXPECT_LE(s.tickValues().size(), 302u);
}

TEST_F(Slider, StoredDesignRoundTrips) {
  auto& s = load({{"ValueMin", 10.0}, {"ValueMax", 20.0}, {"ValueCur", 15.0}, {"TicksDraw", false}});
  EXPECT_EQ(s.ValueCur(), 15);
  EXPECT_FALSE(s.TicksDraw());
  EXPECT_EQ(s.BORDERSTYLE(), 60);
  EXPECT_FALSE(s.BarRamSensitive());
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  s.writeBag(design);
  auto copy = make<ctl_Slider>();
  // A new slider has the range 0 to 100 and draws its ticks, so these values show that each
  // setting was read.
  copy->readBag(design);
  EXPECT_EQ(copy->ValueMin(), 10);
  EXPECT_EQ(copy->ValueMax(), 20);
  EXPECT_EQ(copy->ValueCur(), 15);
  EXPECT_FALSE(copy->TicksDraw());
  EXPECT_EQ(copy->ctrlType(), "ctl_Slider");
}

}  // namespace
}  // namespace zrv::kavrin::test
