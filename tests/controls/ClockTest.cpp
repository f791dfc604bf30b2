// The clock on real forms, on an injected clock: its hands at the hours the dial is read by, the
// day centred in a frame for two digits, one reading for all hands, snapping back to the dial's
// size, the dial as its shape and the timer that ends with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "controls/pictures/ctl_Clock.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/DateTime.h"
#include "platform/forms/Form.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

class Clock : public PictureTest {
 protected:
  void TearDown() override {
    clock::resetSource();
    PictureTest::TearDown();
  }
  static void at(int day, int hour, int minute, int second) {
    const Date d = *datetime::fromParts(datetime::Parts{2026, 12, day, hour, minute, second, 0});
    clock::setSource(clock::Source{[d] { return d; }, {}});
  }
  ctl_Clock& place(bool pixels = false) {
    form = open({{"ZRV_Kavrin.ctl_Clock", "clkA", {}, {}}}, pixels, true, false);
    auto& c = form->control<ctl_Clock>("clkA");
    c.letAutoRedraw(true);
    c.hDraw();
    return c;
  }
  // The angle reduced to -180 .. 180.
  static double reduced(double a) { return std::remainder(a, 360.0); }
  Ref<forms::Form> form;
};

TEST_F(Clock, TheHandsPointAsTheDialIsRead) {
  const struct {
    int hour, minute, second;
    double hourAngle, minuteAngle, secondAngle;
  } cases[] = {{0, 0, 0, -90, -90, -90},  {12, 0, 0, -90, -90, -90}, {15, 30, 0, 15, 90, -90},
               {13, 0, 0, -60, -90, -90}, {1, 0, 0, -60, -90, -90},  {6, 45, 15, 112.5, 180, 0}};
  auto& c = place();
  for (const auto& t : cases) {
    at(7, t.hour, t.minute, t.second);
    c.hDraw();
    const auto& r = c.lastReading();
    EXPECT_DOUBLE_EQ(reduced(r.hour), t.hourAngle) << t.hour << ":" << t.minute;
    EXPECT_DOUBLE_EQ(reduced(r.minute), t.minuteAngle) << t.hour << ":" << t.minute;
    EXPECT_DOUBLE_EQ(reduced(r.second), t.secondAngle) << t.hour << ":" << t.minute;
  }
}

TEST_F(Clock, HandsAndTicksAreDrawnOnTheDial) {
  at(7, 15, 30, 0);
  auto& c = place();
  // The hour hand at 15 degrees, the minute hand straight down, both black.
  const double r = 15 * 3.14159 / 180;
  EXPECT_EQ(PictureTest::at(c, static_cast<int>(std::lround(67 + 14 * std::cos(r))), static_cast<int>(std::lround(65 + 14 * std::sin(r)))), 0u);
  EXPECT_EQ(PictureTest::at(c, 67, 65 + 30), 0u);
  EXPECT_EQ(PictureTest::at(c, 67 + 34, 65), 0u) << "the 3 o'clock tick";
  EXPECT_EQ(PictureTest::at(c, 67 + 25, 65 - 25), 0xFFFFFFu) << "the dial between the hands";
  EXPECT_EQ(PictureTest::at(c, 1, 1), 0xFF00FFu) << "the corner, outside the dial";
}

TEST_F(Clock, TheDayIsCentredInAFrameForTwoDigits) {
  at(7, 10, 0, 0);
  auto& c = place();
  const auto one = c.lastReading();
  EXPECT_EQ(one.day, "7");
  EXPECT_DOUBLE_EQ(one.textLeft + one.textWidth / 2, 67);
  EXPECT_DOUBLE_EQ((one.frameLeft + one.frameRight) / 2, 67);
  EXPECT_GT(one.frameRight - one.frameLeft, one.textWidth) << "room for two digits";
  EXPECT_DOUBLE_EQ(one.frameBottom, 95);
  at(23, 10, 0, 0);
  c.hDraw();
  const auto two = c.lastReading();
  EXPECT_EQ(two.day, "23");
  EXPECT_DOUBLE_EQ(two.frameRight - two.frameLeft, one.frameRight - one.frameLeft) << "the same frame";
  EXPECT_EQ(PictureTest::at(c, static_cast<int>(std::lround(one.frameLeft)), 95), 0xC0C0C0u) << "light grey";
}

TEST_F(Clock, ItSnapsBackToTheDialsSizeAndShowsOnlyTheDial) {
  auto& c = place();
  EXPECT_FLOAT_EQ(c.ExtenderObject()->Width(), 133 * 15);
  EXPECT_FLOAT_EQ(c.ExtenderObject()->Height(), 134 * 15);
  c.ExtenderObject()->Move(0, Variant(0.0f), Variant(3000.0f), Variant(600.0f));
  EXPECT_FLOAT_EQ(c.ExtenderObject()->Width(), 1995);
  EXPECT_FLOAT_EQ(c.ExtenderObject()->Height(), 2010);
  EXPECT_TRUE(c.MaskPicture());
  EXPECT_EQ(c.MaskColor(), 0xFF00FF);
  EXPECT_EQ(c.BackStyle(), forms::vbTransparent);
  auto& p = place(true);
  EXPECT_FLOAT_EQ(p.ExtenderObject()->Width(), 133) << "in a container of pixels";
  EXPECT_FLOAT_EQ(p.ExtenderObject()->Height(), 134);
}

TEST_F(Clock, TheTimerRunsAndEndsWithTheControl) {
  at(7, 10, 0, 0);
  auto& c = place();
  EXPECT_TRUE(c.timerRunning());
  // A tick a second later redraws from the clock.
  at(7, 10, 0, 1);
  EventLoop::current().waitUntilTrue([&] { return c.lastReading().second == (1 - 15) * 6.0; },
                                     EventLoop::Clock::now() + std::chrono::seconds(5));
  EXPECT_DOUBLE_EQ(c.lastReading().second, -84);
  // The control's end ends its timer: nothing keeps it.
  const std::weak_ptr<Object> gone = c.self();
  form = nullptr;
  forms::resetFormsForTests();
  EXPECT_TRUE(gone.expired());
  // The callback's topics: only "D" and "DRAWALL", answering Empty.
  auto& d = place();
  d.ExtenderObject()->setWidth(4000);
  EXPECT_TRUE(callback(d, "MOUSEOVER").isEmpty());
  EXPECT_TRUE(callback(d, "D").isEmpty());
  EXPECT_FLOAT_EQ(d.ExtenderObject()->Width(), 1995);
}

}  // namespace
}  // namespace zrv::kavrin::test
