// The gradient module's three bindings: which pixels the smooth fills cover with inclusive and
// exclusive corners, the control library's two-band fill, the dialog library's smooth underlay one
// column and row short of its stripes, checked coordinates, and a property sweep over random
// rectangles, angles and stripe counts in both corner modes (nothing outside, exact end colours,
// device settings put back, also when a member of the device fails part-way). The fills of both
// modes at 0, 45, 90 and 200 degrees are written as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "classlib/resources/mdl_DrawGradient.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "tests/classlib/resources/GradientCanvas.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// A drawing surface reached by member name, as the angled fill sees a form or picture box: the
// four settings it changes, and its hdc. A member can be made to fail at its n-th use.
class GradientProbeDevice : public Object {
  ZRV_OBJECT(GradientProbeDevice)
 public:
  Variant FillStyle() { return use("FillStyle", fillStyle); }
  void letFillStyle(const Variant& v) { fillStyle = use("FillStyle", v); }
  Variant FillColor() { return use("FillColor", fillColor); }
  void letFillColor(const Variant& v) {
    fillColor = use("FillColor", v);
    fillColors.push_back(v.toLong());
  }
  Variant DrawStyle() { return use("DrawStyle", drawStyle); }
  void letDrawStyle(const Variant& v) { drawStyle = use("DrawStyle", v); }
  Variant ScaleMode() { return use("ScaleMode", scaleMode); }
  void letScaleMode(const Variant& v) { scaleMode = use("ScaleMode", v); }
  int32_t hdc() { return use("hdc", Variant(dc)).toLong(); }

  Variant fillStyle = Variant(int16_t{1}), fillColor = Variant(int32_t{0x123456}), drawStyle = Variant(int16_t{2}),
          scaleMode = Variant(int16_t{1});
  int32_t dc = 0;
  std::vector<int32_t> fillColors;  // every FillColor written, the restored one last
  std::string failing;  // the member that fails ...
  int failAt = 0;       // ... at its use with this number (counted from 1)

 private:
  Variant use(const std::string& member, const Variant& v) {
    if (member == failing && --failAt == 0) raise(err::NoMember, member);
    return v;
  }
};
ZRV_CLASS(GradientProbeDevice, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  c.prop("FillStyle", &GradientProbeDevice::FillStyle, &GradientProbeDevice::letFillStyle);
  c.prop("FillColor", &GradientProbeDevice::FillColor, &GradientProbeDevice::letFillColor);
  c.prop("DrawStyle", &GradientProbeDevice::DrawStyle, &GradientProbeDevice::letDrawStyle);
  c.prop("ScaleMode", &GradientProbeDevice::ScaleMode, &GradientProbeDevice::letScaleMode);
  c.get("hdc", &GradientProbeDevice::hdc);
}

namespace {

using namespace mdl_DrawGradient;

constexpr int32_t kBindRed = 0x0000FF;  // 0xBBGGRR
constexpr int32_t kBindBlue = 0xFF0000;
constexpr int32_t kBindWhite = gradient_test::kCanvasWhite;
using gradient_test::GradientCanvas;


const char* bindingName(GradientBinding b) {
  return b == GradientBinding::Dialogs ? "dialogs" : b == GradientBinding::Controls ? "controls" : "classlib";
}

TEST(DrawGradientBindings, SmoothFillsCoverTheCornersAsTheBindingCountsThem) {
  const struct {
    GradientBinding binding;
    int x2, y2;
    int covered;  // columns and rows from 0
  } cases[] = {
      {GradientBinding::ClassLibrary, 9, 9, 10},  {GradientBinding::Controls, 9, 9, 10},
      {GradientBinding::Controls, 10, 10, 11},    {GradientBinding::Dialogs, 10, 10, 10},
      {GradientBinding::Dialogs, 9, 9, 9},        {GradientBinding::Dialogs, 0, 0, 0},
  };
  GradientCanvas canvas(16, 16);
  for (const auto& c : cases) {
    for (const bool vertical : {true, false}) {
      SCOPED_TRACE(std::string(bindingName(c.binding)) + (vertical ? " vertical " : " horizontal ") +
                   std::to_string(c.x2));
      canvas.clear();
      if (vertical)
        hGradientVertical(canvas.dc, Variant(), 0, 0, c.x2, c.y2, kBindRed, kBindBlue, c.binding);
      else
        hGradientHorizontal(canvas.dc, Variant(), 0, 0, c.x2, c.y2, kBindRed, kBindBlue, c.binding);
      const auto p = canvas.painted();
      EXPECT_EQ(p.count, c.covered * c.covered);
      if (c.covered > 0) {
        EXPECT_EQ(p.right, c.covered - 1);
        EXPECT_EQ(p.bottom, c.covered - 1);
        EXPECT_EQ(canvas.at(0, 0), kBindRed) << "colour 1 in the first row (column)";
      }
    }
  }
}

TEST(DrawGradientBindings, TwoBandFillStepsAtTheRoundedMiddleRow) {
  const struct {
    int y2;
    int mid;
  } cases[] = {{7, 4} /* 3.5 -> 4 */, {5, 2} /* 2.5 -> 2 */, {6, 3}, {1, 0} /* 0.5 -> 0 */};
  GradientCanvas canvas(8, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y2);
    canvas.clear();
    hGradientTwoBand(canvas.dc, Variant(), 0, 0, 7, c.y2, kBindRed, kBindBlue);
    EXPECT_EQ(canvas.painted().count, 8 * (c.y2 + 1)) << "the inclusive rectangle";
    EXPECT_EQ(canvas.at(3, c.mid), kBindBlue) << "the middle row starts the second band";
    if (c.mid > 0) {
      EXPECT_EQ(canvas.at(3, 0), kBindRed);
      const int32_t above = canvas.at(3, c.mid - 1);
      EXPECT_GT(above & 0xFF, (above >> 16) & 0xFF) << "the row above the middle is of the first band";
    }
    // Both bands run towards the mean colour (128, 0, 128).
    const int32_t last = canvas.at(3, c.y2);
    if (c.y2 > c.mid) EXPECT_GT(last & 0xFF, 0) << std::hex << last;
  }
  // System colours are translated before they are mixed.
  canvas.clear();
  constexpr auto kSystemWindowText = static_cast<int32_t>(0x80000008u);
  hGradientTwoBand(canvas.dc, Variant(), 0, 0, 7, 7, kSystemWindowText, kSystemWindowText);
  EXPECT_EQ(canvas.at(2, 2), static_cast<int32_t>(gdi::GetSysColor(8)));
}

TEST(DrawGradientBindings, DialogUnderlayStopsOneColumnAndRowShortOfTheStripes) {
  GradientCanvas underlay(64, 32);
  GradientCanvas stripes(64, 32);
  const Ref<GradientProbeDevice> device = make<GradientProbeDevice>();
  device->dc = stripes.dc;
  const struct {
    GradientBinding binding;
    double angle;
    int underlayRight, underlayBottom;  // -1: no underlay
  } cases[] = {
      {GradientBinding::Dialogs, 0, 48, 18},   {GradientBinding::Controls, 0, 49, 19},
      {GradientBinding::Dialogs, 90, 48, 18},  {GradientBinding::ClassLibrary, 270, 49, 19},
      {GradientBinding::Dialogs, 45, -1, -1},  {GradientBinding::Dialogs, 360, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(bindingName(c.binding)) + " " + std::to_string(c.angle));
    underlay.clear();
    stripes.clear();
    hGradientAngle(underlay.dc, Variant(ObjectRef(device)), 0, 0, 50, 20, c.angle, kBindRed, kBindBlue, 256, Variant(3),
                   c.binding);
    const auto u = underlay.painted();
    if (c.underlayRight < 0) {
      EXPECT_EQ(u.count, 0);
    } else {
      EXPECT_EQ(u.right, c.underlayRight);
      EXPECT_EQ(u.bottom, c.underlayBottom);
      EXPECT_EQ(u.count, (c.underlayRight + 1) * (c.underlayBottom + 1));
    }
    const auto s = stripes.painted();
    EXPECT_EQ(s.right, 49);
    EXPECT_EQ(s.bottom, 19);
    EXPECT_EQ(s.count, 50 * 20) << "the stripes are the same in every binding";
  }
}

TEST(DrawGradientBindings, CoordinatesBeyondTheRangeRaiseOverflowInTheDialogBindingOnly) {
  GradientCanvas canvas(8, 8);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(test::errorOf([&] {
              hGradientVertical(canvas.dc, Variant(), 0, 0, kMax, kMax, kBindRed, kBindBlue, GradientBinding::Controls);
            }),
            0);
  EXPECT_GE(canvas.at(7, 7) & 0xFF, 0xF0) << "the far corner kept at the end of the range";
  EXPECT_EQ(test::errorOf([&] {
              hGradientVertical(canvas.dc, Variant(), 0, 0, kMax, kMax, kBindRed, kBindBlue, GradientBinding::Dialogs);
            }),
            0)
      << "an exclusive corner adds nothing";
  const Ref<GradientProbeDevice> device = make<GradientProbeDevice>();
  device->dc = canvas.dc;
  EXPECT_EQ(test::errorOf([&] {
              hGradientAngle(canvas.dc, Variant(ObjectRef(device)), kMax - 2, 0, 10, 10, 0, kBindRed, kBindBlue, 4, Variant(1),
                             GradientBinding::Dialogs);
            }),
            err::Overflow);
  EXPECT_EQ(device->scaleMode.toLong(), 1);
  EXPECT_EQ(test::errorOf([&] {
              hGradientAngle(canvas.dc, Variant(ObjectRef(device)), kMax - 2, 0, 10, 10, 0, kBindRed, kBindBlue, 4, Variant(1),
                             GradientBinding::Controls);
            }),
            0);
}

// Random rectangles, angles and stripe counts in both corner modes: nothing outside the
// rectangle, every pixel inside painted, the end stripes exactly the end colours, the device's
// settings put back.
TEST(DrawGradientBindings, PropertySweepOverRectanglesAnglesAndStripes) {
  GradientCanvas canvas(96, 72);
  const Ref<GradientProbeDevice> device = make<GradientProbeDevice>();
  device->dc = canvas.dc;
  std::mt19937 random(20261218);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const double kAngles[] = {0, 90, 180, 270, 360, -90};
  for (int round = 0; round < 80; ++round) {
    const GradientBinding binding = round % 2 == 0 ? GradientBinding::Controls : GradientBinding::Dialogs;
    const int x = between(0, 30), y = between(0, 20), w = between(8, 60), h = between(8, 48);
    const double angle = round % 4 == 0 ? kAngles[between(0, 5)] : between(-400, 400) + between(0, 9) / 10.0;
    const int32_t stripes = between(0, 300);
    const int minDist = between(1, 6);
    const auto colour1 = static_cast<int32_t>(random() & 0xFFFFFF);
    auto colour2 = static_cast<int32_t>(random() & 0xFFFFFF);
    if (colour2 == colour1) colour2 ^= 0x010101;
    SCOPED_TRACE(std::string(bindingName(binding)) + " x " + std::to_string(x) + " y " + std::to_string(y) + " w " +
                 std::to_string(w) + " h " + std::to_string(h) + " angle " + std::to_string(angle) + " stripes " +
                 std::to_string(stripes) + " min " + std::to_string(minDist));
    canvas.clear();
    device->fillColors.clear();
    hGradientAngle(canvas.dc, Variant(ObjectRef(device)), x, y, w, h, angle, colour1, colour2, stripes,
                   Variant(minDist), binding);
    const auto p = canvas.painted();
    EXPECT_EQ(p.left, x);
    EXPECT_EQ(p.top, y);
    EXPECT_EQ(p.right, x + w - 1);
    EXPECT_EQ(p.bottom, y + h - 1);
    // white is no stripe colour here unless an end colour is white
    if (colour1 != kBindWhite && colour2 != kBindWhite) EXPECT_EQ(p.count, w * h);
    // The end stripes hold exactly the end colours; where stripes are at least three pixels wide
    // the pixel furthest towards the start of the gradient shows colour 1, the furthest towards
    // its end colour 2.
    ASSERT_GE(device->fillColors.size(), 3u) << "at least two stripes, then the restored colour";
    EXPECT_EQ(device->fillColors.front(), colour1);
    EXPECT_EQ(device->fillColors[device->fillColors.size() - 2], colour2);
    device->fillColors.clear();
    const double a = angle * 3.14159 / 180;
    int firstX = x, firstY = y, lastX = x, lastY = y;
    double low = 1e300, high = -1e300;
    for (const int cx : {x, x + w - 1})
      for (const int cy : {y, y + h - 1}) {
        const double along = cx * std::cos(a) + cy * std::sin(a);
        if (along < low) low = along, firstX = cx, firstY = cy;
        if (along > high) high = along, lastX = cx, lastY = cy;
      }
    if (minDist >= 3) {
      EXPECT_EQ(canvas.at(firstX, firstY), colour1) << std::hex << colour1;
      EXPECT_EQ(canvas.at(lastX, lastY), colour2) << std::hex << colour2;
    }
    EXPECT_EQ(device->fillStyle.toLong(), 1);
    EXPECT_EQ(device->fillColor.toLong(), 0x123456);
    EXPECT_EQ(device->drawStyle.toLong(), 2);
    EXPECT_EQ(device->scaleMode.toLong(), 1);
    if (::testing::Test::HasFailure()) break;
  }
}

// A member of the device that fails part-way, or the stripe division: the error reaches the
// caller and every setting read before it is put back.
TEST(DrawGradientBindings, SettingsArePutBackWhenTheFillFails) {
  GradientCanvas canvas(40, 30);
  const struct {
    const char* member;
    int at;
    Variant minDist;
    int error;
  } cases[] = {
      {"hdc", 1, Variant(3), err::NoMember},           // after all four were changed
      {"FillColor", 5, Variant(3), err::NoMember},     // the fourth stripe's colour
      {"ScaleMode", 2, Variant(3), err::NoMember},     // setting pixels
      {"DrawStyle", 1, Variant(3), err::NoMember},     // reading it: only FillStyle and FillColor saved
      {"", 0, Variant(0), err::DivisionByZero},        // the stripe division
  };
  for (const GradientBinding binding : {GradientBinding::ClassLibrary, GradientBinding::Controls,
                                        GradientBinding::Dialogs}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(bindingName(binding)) + " " + c.member + " " + std::to_string(c.at));
      const Ref<GradientProbeDevice> device = make<GradientProbeDevice>();
      device->dc = canvas.dc;
      device->failing = c.member;
      device->failAt = c.at;
      EXPECT_EQ(test::errorOf([&] {
                  hGradientAngle(canvas.dc, Variant(ObjectRef(device)), 2, 2, 30, 20, 30, kBindRed, kBindBlue, 256, c.minDist,
                                 binding);
                }),
                c.error);
      EXPECT_EQ(device->fillStyle.toLong(), 1);
      EXPECT_EQ(device->fillColor.toLong(), 0x123456);
      EXPECT_EQ(device->drawStyle.toLong(), 2);
      EXPECT_EQ(device->scaleMode.toLong(), 1);
    }
  }
}

TEST(DrawGradientBindings, PicturesOfBothCornerModes) {
  GradientCanvas canvas(160, 100);
  const Ref<GradientProbeDevice> device = make<GradientProbeDevice>();
  device->dc = canvas.dc;
  for (const GradientBinding binding : {GradientBinding::Controls, GradientBinding::Dialogs}) {
    for (const double angle : {0.0, 45.0, 90.0, 200.0}) {
      canvas.clear();
      hGradientAngle(canvas.dc, Variant(ObjectRef(device)), 10, 10, 140, 80, angle, kBindRed, kBindBlue, 256, Variant(3),
                     binding);
      canvas.writePng(std::string("gradient_") + bindingName(binding) + "_" +
                      std::to_string(static_cast<int>(angle)) + ".png");
    }
  }
}

}  // namespace
}  // namespace zrv::stavik
