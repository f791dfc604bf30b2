/*
 * Checks how a drawing surface's scale maps between its own units and pixels. Each test gives the
 * scale 15 twips to a pixel and a size in pixels first, since the expected widths and heights
 * follow from both. Fixed modes are recalculated from that size, whereas a user scale keeps its
 * numbers and stretches. Bad modes and a zero width must raise numbered errors.
 */
#include "platform/forms/ScaleSpace.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace zrv::forms {
namespace {

TEST(ScaleSpace, FixedModesFollowThePixelSize) {
  ScaleSpace s(15);
  // 200 pixels of 15 twips make the 3000 twips the rows start from.
  s.setPixelSize(200, 100);
  struct Row {
    int16_t mode;
    double width, height;
  } rows[] = {
      {vbTwips, 3000, 1500},          {vbPoints, 150, 75},  {vbPixels, 200, 100},
      {vbCharacters, 25, 6.25},       {vbInches, 3000.0 / 1440, 1500.0 / 1440},
      {vbMillimeters, 3000 / 1440.0 * 25.4, 1500 / 1440.0 * 25.4},
  };
  for (const auto& r : rows) {
    s.setMode(r.mode);
    EXPECT_NEAR(s.width(), r.width, 1e-9) << r.mode;
    EXPECT_NEAR(s.height(), r.height, 1e-9) << r.mode;
    EXPECT_NEAR(s.toPixelX(s.width()), 200, 1e-9) << r.mode;
  }
}

TEST(ScaleSpace, UserScaleKeepsItsNumbersAndMovesTheOrigin) {
  ScaleSpace s(15);
  s.setPixelSize(200, 100);
  s.setCorners(-1, 1, 1, -1);  // a mathematical system: y grows upwards
  EXPECT_EQ(s.mode(), vbUser);
  // The width runs from -1 to 1 over 200 pixels, so 0 lies at (0 + 1) / 2 * 200 = 100.
  EXPECT_DOUBLE_EQ(s.toPixelX(0), 100);
  EXPECT_DOUBLE_EQ(s.toPixelY(0), 50);
  EXPECT_DOUBLE_EQ(s.toPixelY(1), 0);
  s.setPixelSize(400, 100);  // the user scale stretches with the surface
  EXPECT_DOUBLE_EQ(s.width(), 2);
  EXPECT_DOUBLE_EQ(s.toPixelX(1), 400);
  s.setMode(vbPixels);  // a fixed mode puts the origin back
  EXPECT_DOUBLE_EQ(s.left(), 0);
  EXPECT_DOUBLE_EQ(s.width(), 400);
  s.setLeft(10);  // one Scale property switches to user mode and keeps the others
  EXPECT_EQ(s.mode(), vbUser);
  EXPECT_DOUBLE_EQ(s.width(), 400);
  EXPECT_DOUBLE_EQ(s.toPixelX(10), 0);
}

TEST(ScaleSpace, ConversionsBetweenModesAndBadValues) {
  ScaleSpace s(15);
  s.setPixelSize(100, 100);
  EXPECT_DOUBLE_EQ(s.convertX(1, vbInches, vbTwips), 1440);
  // A character is 240 twips high: 2 * 240 / 15 = 32.
  EXPECT_DOUBLE_EQ(s.convertY(2, vbCharacters, vbPixels), 32);
  EXPECT_DOUBLE_EQ(s.convertX(15, vbTwips, vbPixels), 1);
  s.setWidth(10);
  EXPECT_DOUBLE_EQ(s.convertX(10, vbUser, vbPixels), 100);
  // Gives 0 when nothing is thrown, so a missing error fails the comparison.
  auto number = [](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { s.setMode(8); }), err::InvalidPropertyValue);
  EXPECT_EQ(number([&] { s.setWidth(0); }), err::InvalidPropertyValue);
  EXPECT_EQ(number([&] { s.convertX(1, 11, vbTwips); }), err::InvalidCall);
}

}  // namespace
}  // namespace zrv::forms
