// Colour arithmetic, bit for bit, including the wrap-arounds the callers have always seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/bridge/Vessik.h"

namespace {

// Compares the bridge's colour functions with fixed numbers: integer results through a table of
// calls, and HSV conversions through a table that is run in both directions. col turns a colour
// with its top bit set, such as 0x80FFFFFF, into the signed type the functions take, without
// changing its bits.
int32_t col(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

TEST(BridgeColors, IntegerFunctions) {
  struct Case {
    const char* what;
    std::function<int32_t()> call;
    uint32_t expected;
  };
  // Weights are out of 255 and fractions are dropped: 255 * 128 / 255 gives 0x80 for half of
  // white, and 0x80 * 0x80 / 255 = 64.25 gives 0x40 in the Light case. The Mix2 result fits a
  // 32-bit wrap: 0xFF0000 * 510 leaves 0xFC020000, and dividing by 255 puts 0xFC in the red byte,
  // while green and blue are 510 - 256 = 0xFE. In the last row 0x804040 has a highest channel of
  // 0x80 and a lowest of 0x40, so with the hue of blue it becomes 0x404080.
  const Case cases[] = {
      {"RGB keeps the low 8 bits of each part", [] { return GE_Color_RGB(256, 0, 511); }, 0x0000FF},
      {"RGB order", [] { return GE_Color_RGB(0x12, 0x34, 0x56); }, 0x123456},
      {"ARGB", [] { return GE_Color_ARGB(0x180, 0x12, 0x34, 0x56); }, 0x80123456},
      {"A of a top byte 128", [] { return GE_Color_A(col(0x80FFFFFF)); }, 128},
      {"R", [] { return GE_Color_R(col(0x80123456)); }, 0x12},
      {"G", [] { return GE_Color_G(col(0x80123456)); }, 0x34},
      {"B", [] { return GE_Color_B(col(0x80123456)); }, 0x56},
      {"Invert of 0 inverts alpha too", [] { return GE_Color_Invert(0); }, 0xFFFFFFFF},
      {"Mix full weight", [] { return GE_Color_Mix(0xFF0000, 255, 0x0000FF); }, 0xFF0000},
      {"Mix no weight", [] { return GE_Color_Mix(0xFF0000, 0, 0x0000FF); }, 0x0000FF},
      {"Mix half of white", [] { return GE_Color_Mix(0xFFFFFF, 128, 0); }, 0x808080},
      {"Mix drops alpha", [] { return GE_Color_Mix(col(0xFF102030), 255, 0); }, 0x102030},
      {"Mix2 of white and white, nothing clamps, red wraps", [] { return GE_Color_Mix2(0xFFFFFF, 255, 0xFFFFFF, 255); },
       0xFCFEFE},
      {"Shade 510 doubles and keeps the low byte", [] { return GE_Color_Shade(0xFFFFFF, 510); }, 0xFEFEFE},
      {"Shade 255 drops alpha", [] { return GE_Color_Shade(col(0x7F123456), 255); }, 0x123456},
      {"Light by white", [] { return GE_Color_Light(col(0x7F123456), 0xFFFFFF); }, 0x123456},
      {"Light by half", [] { return GE_Color_Light(0xFF8040, 0x808080); }, 0x804020},
      {"Add saturates", [] { return GE_Color_Add(0xF0F0F0, 0x202020); }, 0xFFFFFF},
      {"Add per channel", [] { return GE_Color_Add(0x010203, 0x102030); }, 0x112233},
      {"Sub stops at 0", [] { return GE_Color_Sub(0x101010, 0x202020); }, 0},
      {"Sub per channel", [] { return GE_Color_Sub(0x302010, 0x010203); }, 0x2F1E0D},
      {"AddTrans takes the low 8 bits of the weight", [] { return GE_Color_AddTrans(0, 0xFFFFFF, 256); }, 0},
      {"AddTrans weight 255", [] { return GE_Color_AddTrans(0x100000, 0x204060, 255); }, 0x304060},
      {"AddTrans half", [] { return GE_Color_AddTrans(0xF00000, 0xFF80FF, 128); }, 0xFF4080},
      {"Bright", [] { return GE_Color_Bright(0xFFFFFE); }, 254},
      {"HSV2RGBFnc red", [] { return GE_Color_HSV2RGBFnc(360, 1, 255); }, 0xFF0000},
      {"HSV2RGBFnc at 720", [] { return GE_Color_HSV2RGBFnc(720, 1, 255); }, 0xFF0000},
      {"HSV2RGBFnc at -90", [] { return GE_Color_HSV2RGBFnc(-90, 1, 255); }, 0},
      {"HSV2RGBFnc grey truncates", [] { return GE_Color_HSV2RGBFnc(200, 0, 127.9); }, 0x7F7F7F},
      {"Recolor with a grey source takes hue 0", [] { return GE_Color_Recolor(0x00FF00, 0x808080); }, 0xFF0000},
      {"Recolor keeps saturation and value", [] { return GE_Color_Recolor(0x804040, 0x0000FF); }, 0x404080},
  };
  // Compared as unsigned, since a result such as 0xFFFFFFFF comes back as -1.
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(c.call()), c.expected) << c.what;
}

TEST(BridgeColors, HsvConversions) {
  struct Case {
    int32_t r, g, b;
    double hue, saturation, value;
  };
  // Pure red has hue 360, not 0, while black and grey give 0 for both hue and saturation.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},       {128, 128, 128, 0, 0, 128}, {255, 0, 0, 360, 1, 255}, {255, 255, 0, 60, 1, 255},
      {0, 255, 0, 120, 1, 255}, {0, 0, 255, 240, 1, 255},   {0, 255, 255, 180, 1, 255}, {255, 0, 255, 300, 1, 255},
  };
  for (const Case& c : cases) {
    // No expected result is -1, so an output that the call leaves unwritten fails.
    double h = -1, sat = -1, v = -1;
    GE_Color_RGB2HSV(c.r, c.g, c.b, &h, &sat, &v);
    EXPECT_DOUBLE_EQ(h, c.hue) << c.r << "," << c.g << "," << c.b;
    EXPECT_DOUBLE_EQ(sat, c.saturation);
    EXPECT_DOUBLE_EQ(v, c.value);
    double h2 = -1, s2 = -1, v2 = -1;
    // The packed form must give exactly the same doubles as the separate channels, and the alpha
    // of 0x44 must not affect them.
    GE_Color_RGB2HSVFnc(GE_Color_ARGB(0x44, c.r, c.g, c.b), &h2, &s2, &v2);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(s2, sat);
    EXPECT_EQ(v2, v);
    int32_t r = -1, g = -1, b = -1;
    GE_Color_HSV2RGB(c.hue, c.saturation, c.value, &r, &g, &b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  // Values as given, not masked: a channel beyond 255 stays the value.
  double h, sat, v;
  GE_Color_RGB2HSV(300, 0, 0, &h, &sat, &v);
  EXPECT_EQ(v, 300);
  int32_t r, g, b;
  // With saturation 0 each channel equals the value, so red receives 1e12, which an int32_t cannot
  // hold.
  GE_Color_HSV2RGB(0, 0, 1e12, &r, &g, &b);  // far out of range saturates rather than wrapping
  EXPECT_EQ(r, INT32_MAX);
}
