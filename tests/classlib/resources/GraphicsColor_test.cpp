/*
 * Checks the colour tool's resolving of system colours, its arithmetic on red, green and blue, its
 * HTML and HSV conversions, and its cycle of colours. Most tests are tables: the arithmetic
 * results are computed while the table is built, whereas calls expected to raise are stored as
 * functions and run inside errorOf, which turns an error into its number. The tests that change
 * the system colours do so through a guard that puts them back at the end of the scope. The last
 * test repeats a few calls late-bound, where defaults and written-back arguments take another
 * route.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "classlib/resources/cls_GraphicsColor.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik {
namespace {

// Red is in the low byte, as in GDI. Each component must be 0 to 255, since a larger one would
// carry into the next.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Gives 0 when nothing is raised, so success can stand in the same table as the errors. An
// exception of another type passes through.
int32_t errorOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Puts a system colour back after the test changed the scheme.
class SysColorGuard {
 public:
  // The colour is saved before a test can change it, and the destructor restores it even if the
  // test leaves early.
  explicit SysColorGuard(int index) : index_(index), saved_(gdi::GetSysColor(index)) {}
  ~SysColorGuard() { gdi::SetSysColors(1, &index_, &saved_); }
  // SetSysColors reads arrays, so a count of 1 goes with the addresses of single values.
  void set(gdi::COLORREF c) { gdi::SetSysColors(1, &index_, &c); }

 private:
  int index_;
  gdi::COLORREF saved_;
};

TEST(GraphicsColor, RealAndSystemFollowTheCurrentScheme) {
  cls_GraphicsColor tool;
  SysColorGuard face(ID_SysColor_ButtonFace);
  SysColorGuard tip(ID_SysColor_QuickInfo);
  face.set(rgb(1, 2, 3));
  tip.set(rgb(250, 240, 200));
  // The high bit marks a system colour and the low byte is its index, here 15 for the button face.
  // The cast is needed because the literal does not fit a signed 32-bit number.
  EXPECT_EQ(tool.REAL(static_cast<int32_t>(0x8000000F)), rgb(1, 2, 3));
  EXPECT_EQ(tool.SYSTEM(ID_SysColor_QuickInfo), rgb(250, 240, 200));
  face.set(rgb(9, 8, 7));  // nothing cached: the next call sees the change
  EXPECT_EQ(tool.SYSTEM(ID_SysColor_ButtonFace), rgb(9, 8, 7));
  EXPECT_EQ(tool.REAL(rgb(12, 34, 56)), rgb(12, 34, 56));
  int32_t r = 0, g = 0, b = 0;
  tool.SPLIT(static_cast<int32_t>(0x8000000F), r, g, b);
  // Folds the three components into one number: 9, 8, 7 become 90000 + 800 + 7. This stays
  // unambiguous while green and blue are below 100.
  EXPECT_EQ(r * 10000 + g * 100 + b, 90807);
}

TEST(GraphicsColor, SystemOutsideTheTableAndInvalidColoursRaise) {
  cls_GraphicsColor tool;
  struct Case {
    const char* what;
    int32_t expected;
    std::function<void()> call;
  };
  // 24 is the last index SYSTEM accepts; outside it raises 340. A value that is no valid colour
  // raises 380, and a result too large for its number type raises 6, the overflow error, instead
  // of being clamped.
  const Case cases[] = {
      {"SYSTEM 25", 340, [&] { tool.SYSTEM(25); }},
      {"SYSTEM -1", 340, [&] { tool.SYSTEM(-1); }},
      {"SYSTEM 24", 0, [&] { tool.SYSTEM(24); }},
      {"REAL of a system index beyond the table", 380, [&] { tool.REAL(static_cast<int32_t>(0x80000040)); }},
      {"REAL with a stray high byte", 380, [&] { tool.REAL(0x01000000); }},
      {"MIX through an invalid colour", 380, [&] { tool.MIX(0, 50, 0x7F000000); }},
      {"COLOR2HTML of an invalid colour", 380, [&] { tool.COLOR2HTML(-1); }},
      {"BRIGHTER beyond a whole number", 6, [&] { tool.BRIGHTER(rgb(200, 0, 0), 1e12); }},
      {"MIX product beyond 32 bits", 6, [&] { tool.MIX(0, 2000000000, rgb(255, 0, 0)); }},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.expected) << c.what;
}

TEST(GraphicsColor, ArithmeticOfComponents) {
  cls_GraphicsColor tool;
  struct Case {
    const char* what;
    int32_t got;
    int32_t expected;
  };
  // BRIGHTER multiplies a component, but sets a zero one to that share of 255: at 50 percent 5
  // becomes 7.5 and then 8, while 0 becomes 127.5 and then 128. MIX moves from the first colour
  // towards the second: at 200 percent, 100 towards 200 gives 300, clamped to 255, and 100 towards
  // 50 gives 0. HTML2COLOR answers magenta for a text of the wrong form.
  const Case cases[] = {
      {"RGB clamps each component", tool.RGB(-5, 300, 10), rgb(0, 255, 10)},
      {"RGB keeps the others", tool.RGB(10, 300, 20), rgb(10, 255, 20)},
      {"BRIGHTER lifts black by a fifth of full scale", tool.BRIGHTER(0), rgb(51, 51, 51)},
      {"BRIGHTER grows and lifts", tool.BRIGHTER(rgb(200, 100, 0), 20), rgb(240, 120, 51)},
      {"BRIGHTER caps at white", tool.BRIGHTER(rgb(250, 250, 250)), rgb(255, 255, 255)},
      {"BRIGHTER rounds halves to even", tool.BRIGHTER(rgb(5, 0, 0), 50), rgb(8, 128, 128)},
      {"DARKER by the default", tool.DARKER(rgb(200, 100, 50)), rgb(160, 80, 40)},
      {"DARKER by 150 is black", tool.DARKER(rgb(200, 100, 50), 150), 0},
      {"DARKER by a negative percentage lightens", tool.DARKER(rgb(200, 100, 50), -50), rgb(255, 150, 75)},
      {"MIX half of black and white", tool.MIX(0, 50, rgb(255, 255, 255)), rgb(128, 128, 128)},
      {"MIX half of white and black", tool.MIX(rgb(255, 255, 255), 50, 0), rgb(128, 128, 128)},
      {"MIX 0 is the first", tool.MIX(rgb(1, 2, 3), 0, rgb(200, 200, 200)), rgb(1, 2, 3)},
      {"MIX 100 is the second", tool.MIX(rgb(1, 2, 3), 100, rgb(200, 100, 50)), rgb(200, 100, 50)},
      {"MIX extrapolates and clamps", tool.MIX(rgb(100, 100, 100), 200, rgb(200, 50, 100)), rgb(255, 0, 100)},
      {"MIX resolves system colours", tool.MIX(static_cast<int32_t>(0x80000000 + 5), 0, 0),
       static_cast<int32_t>(gdi::GetSysColor(5))},
      {"HTML2COLOR in lower case", tool.HTML2COLOR("#01abff"), rgb(1, 171, 255)},
      {"HTML2COLOR non-hex digits count 0", tool.HTML2COLOR("#G1ZZff"), rgb(1, 0, 255)},
      {"HTML2COLOR without the number sign", tool.HTML2COLOR("01ABFF7"), 0xFF00FF},
      {"HTML2COLOR of five digits", tool.HTML2COLOR("#01ABF"), 0xFF00FF},
      {"HSV clamps the value", tool.HSV(120, 1, 300), rgb(0, 255, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(tool.COLOR2HTML(rgb(1, 171, 255)), "#01ABFF");
  EXPECT_EQ(tool.COLOR2HTML(rgb(255, 128, 0)), "#FF8000");
}

TEST(GraphicsColor, ShiftCyclesPerInstance) {
  cls_GraphicsColor tool;
  // Four colours, then the first again; the fifth call proves the wrap.
  const int32_t cycle[] = {ID_Color_LtBlue, ID_Color_LtRed, ID_Color_Green, ID_Color_Black, ID_Color_LtBlue};
  for (int32_t expected : cycle) EXPECT_EQ(tool.Shift(), expected);
  // A colour that is not in the cycle starts it from the beginning.
  EXPECT_EQ(tool.Shift(rgb(1, 2, 3)), ID_Color_LtBlue);
  EXPECT_EQ(tool.Shift(), ID_Color_LtRed);  // continues from what it returned last
  // The position belongs to the instance, so a new tool starts at the first colour whatever the
  // other one has done.
  cls_GraphicsColor other;
  EXPECT_EQ(other.Shift(), ID_Color_LtBlue);
}

TEST(GraphicsColor, HueSaturationValue) {
  cls_GraphicsColor tool;
  struct ToHsv {
    int r, g, b;
    double h, s, v;
  };
  // Pure red has the hue 360, not 0, while greys have 0. For 200, 100, 50 the spread is 150: the
  // saturation is 150 / 200 = 0.75 and the hue 60 * (100 - 50) / 150 = 20.
  const ToHsv toHsv[] = {{128, 128, 128, 0, 0, 128}, {0, 0, 0, 0, 0, 0},        {255, 0, 0, 360, 1, 255},
                         {255, 255, 0, 60, 1, 255},  {0, 255, 0, 120, 1, 255},  {0, 255, 255, 180, 1, 255},
                         {0, 0, 255, 240, 1, 255},   {255, 0, 255, 300, 1, 255}, {200, 100, 50, 20, 0.75, 200}};
  for (const ToHsv& c : toHsv) {
    double h = -1, s = -1, v = -1;
    tool.RGB2HSV(c.r, c.g, c.b, h, s, v);
    EXPECT_DOUBLE_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_DOUBLE_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_DOUBLE_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
  }
  struct ToRgb {
    double h, s, v;
    int r, g, b;
  };
  // Hues 0 and 360 are both red, and -60 wraps to 300. At 90 the red part is 127.5, rounded to
  // 128. The value 300 comes through unclamped here, while HSV limits it. Adding 360 to -1e-20
  // gives exactly 360 in a double, which must still come out as red.
  const ToRgb toRgb[] = {{360, 1, 255, 255, 0, 0}, {0, 1, 255, 255, 0, 0},   {90, 1, 255, 128, 255, 0},
                         {-60, 1, 255, 255, 0, 255}, {77, 0, 200, 200, 200, 200}, {120, 1, 300, 0, 300, 0},
                         {-1e-20, 1, 255, 255, 0, 0}};
  for (const ToRgb& c : toRgb) {
    int32_t r = -1, g = -1, b = -1;
    tool.HSV2RGB(c.h, c.s, c.v, r, g, b);
    EXPECT_EQ(r, c.r) << c.h;
    EXPECT_EQ(g, c.g) << c.h;
    EXPECT_EQ(b, c.b) << c.h;
  }
  double h = 0, s = 0, v = 0;
  tool.SPLITHSV(rgb(0, 0, 255), h, s, v);
  EXPECT_EQ(h, 240);
  // A hue that is not a number ends in the overflow error, not in some arbitrary colour.
  EXPECT_EQ(errorOf([&] { tool.HSV(NAN, 1, 1); }), 6);
}

TEST(GraphicsColor, LateBoundCallsTakeDefaultsAndWriteBack) {
  ObjectRef tool = ClassRegistry::instance().create("ZRV_Stavik.cls_GraphicsColor");
  // The lower-case name still finds the member, and the percentage left off takes its default of
  // 20.
  EXPECT_EQ(dispatch::invoke(tool, "brighter", Variant(0)).toLong(), rgb(51, 51, 51));
  int32_t r = 0, g = 0, b = 0;
  // The three references receive the components; the colour itself goes in by value.
  std::vector<Variant> args{Variant(rgb(10, 20, 30)), Variant::ref(r), Variant::ref(g), Variant::ref(b)};
  dispatch::call(tool, "SPLIT", CallKind::Method, args);
  EXPECT_EQ(r * 10000 + g * 100 + b, 102030);
  // The optional colour is left off, so the new instance starts its cycle.
  EXPECT_EQ(dispatch::invoke(tool, "Shift").toLong(), ID_Color_LtBlue);
}

}  // namespace
}  // namespace zrv::stavik
