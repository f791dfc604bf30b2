// The speech balloon on real forms: body, shadow and tail geometry, the eight tails, negative
// offsets, square and round corners, the two checkerboard phases, text placement, refusing
// setters, new and loaded defaults, the design with its defaults left out, and clicks that pass
// through the magenta pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/text/ctl_Bubble.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/TextFixture.h"

namespace zrv::kavrin::test {
namespace {

// Each test asks for the balloon by this class name, whether it is placed in a form's design or
// added to a form at run time.
constexpr const char* kBubble = "ZRV_Kavrin.ctl_Bubble";
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kBorder = 0x008080;
constexpr uint32_t kFill = 0x96FFFF;

using Pts = std::array<ctl_Bubble::Point, 3>;

// Compares corner by corner in order, so the same triangle listed from another corner counts as
// different. Tests rely on the tip being at index 0.
bool samePoints(const Pts& a, const Pts& b) {
  for (size_t i = 0; i < 3; ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

class BubbleTest : public TextControlTest {
 protected:
  // The caller owns the form through f, and the returned reference points into it, so f has to
  // outlive every use of the balloon. REDRAW runs before the return so that geometry and pixels
  // can be read at once. Sizes are in pixels, 200 by 100 unless given.
  ctl_Bubble& bubble(Ref<forms::Form>& f, const std::vector<std::pair<std::string, Variant>>& settings,
                     double width = 200, double height = 100) {
    f = pixelForm("frmBubble", {{kBubble, "bubTest", 10, 10, width, height, settings}});
    auto& b = f->control<ctl_Bubble>("bubTest");
    b.REDRAW();
    return b;
  }
};

TEST_F(BubbleTest, BodyShadowAndTailStandWhereTheOffsetsAndTheTailPutThem) {
  Ref<forms::Form> f;
  auto& b = bubble(f, {{"ZIP", false}});
  EXPECT_EQ(b.body().x0, 0);
  EXPECT_EQ(b.body().y0, 0);
  // The default shadow offsets of 5 are taken off the control's size: 200 - 5 = 195 wide and 100 -
  // 5 = 95 high.
  EXPECT_EQ(b.body().w, 195);
  EXPECT_EQ(b.body().h, 95);
  EXPECT_TRUE(b.tails().empty()) << "no tail, no room for it";
  EXPECT_EQ(pixelOf(b, 0, 50), kBorder) << "the body's left border";
  EXPECT_EQ(pixelOf(b, 197, 0), kMagenta) << "the shadow starts 5 down";

  // The defaults: tail on at the left top, 20 out, 30 wide.
  b.letZIP(true);
  EXPECT_EQ(b.body().x0, 20);
  // The tail's distance comes off the width as well: 200 - 5 - 20 = 175, with the body starting at
  // 20.
  EXPECT_EQ(b.body().w, 175);
  ASSERT_EQ(b.tails().size(), 2u);
  // The shadow's tail is stored before the body's. It is the same triangle moved by the shadow
  // offsets: the tip 0, 0 becomes 5, 5 and the corner 21, 50 becomes 26, 55.
  EXPECT_TRUE(samePoints(b.tails()[0], Pts{{{5, 5}, {26, 55}, {26, 25}}})) << "the shadow's tail";
  EXPECT_TRUE(samePoints(b.tails()[1], Pts{{{0, 0}, {21, 50}, {21, 20}}})) << "the body's tail";
  EXPECT_EQ(pixelOf(b, 0, 0), kBorder) << "the tip, outlined";
  // At x = 18 the two edges from the tip to 21, 20 and to 21, 50 pass at about y = 17 and y = 43,
  // so 30 lies between them. At x = 3 they pass at about 3 and 7, and the shadow's tail has not
  // begun yet.
  EXPECT_EQ(pixelOf(b, 18, 30), kFill) << "the tail is filled";
  EXPECT_EQ(pixelOf(b, 3, 30), kMagenta) << "below the tail's lower edge";

  // Negative offsets: the body moves right and down, the shadow lies left and above it.
  b.letZIP(false);
  b.letSHADOWOFFX(-5);
  b.letSHADOWOFFY(-5);
  EXPECT_EQ(b.body().x0, 5);
  EXPECT_EQ(b.body().y0, 5);
  // The size of an offset counts, not its sign: -5 leaves the same 195 as 5 did, and only the
  // origin moves.
  EXPECT_EQ(b.body().w, 195);
  bool shadowSeen = false;
  // The shadow is hatched, so a single pixel may be a gap. One black pixel among the five columns
  // left of the body is enough.
  for (int x = 0; x < 5; ++x) shadowSeen = shadowSeen || pixelOf(b, x, 50) == 0;
  EXPECT_TRUE(shadowSeen) << "shadow pixels left of the body";
  EXPECT_EQ(pixelOf(b, 5, 50), kBorder);
  EXPECT_EQ(pixelOf(b, 198, 198 - 100), kMagenta) << "nothing right of the body";
}

TEST_F(BubbleTest, TheEightTailsRunFromTheirTipToABaseOnePixelInsideTheEdge) {
  const int32_t x0 = 20, y0 = 20, w = 150, h = 60, d = 20, s = 30;
  // The body covers x 20 to 169 and y 20 to 79. For side 0 the tip is 20 left of the body's top
  // left corner, at 0, 20. The base stands at x = 21, one pixel inside the edge, from y = 40 (20 +
  // 20) to y = 70 (30 further on). The other sides mirror this, sides 4 to 7 with x and y
  // exchanged.
  const Pts expected[8] = {
      {{{0, 20}, {21, 70}, {21, 40}}},      {{{0, 79}, {21, 29}, {21, 59}}},      {{{189, 20}, {168, 70}, {168, 40}}},
      {{{189, 79}, {168, 29}, {168, 59}}},  {{{20, 99}, {70, 78}, {40, 78}}},     {{{169, 99}, {119, 78}, {149, 78}}},
      {{{20, 0}, {70, 21}, {40, 21}}},      {{{169, 0}, {119, 21}, {149, 21}}},
  };
  for (int side = 0; side < 8; ++side)
    EXPECT_TRUE(samePoints(ctl_Bubble::tailPolygon(side, x0, y0, w, h, d, s), expected[side])) << side;
  EXPECT_TRUE(samePoints(ctl_Bubble::tailPolygon(8, x0, y0, w, h, d, s), Pts{})) << "outside 0 to 7: all at 0, 0";

  // Drawn: each side's tip carries the border colour and the body makes room on that side.
  Ref<forms::Form> f;
  // Without shadow offsets only the tail takes room, so the sizes below are 200 or 120 less the
  // tail's distance of 20.
  auto& b = bubble(f, {{"SHADOWOFFX", 0}, {"SHADOWOFFY", 0}}, 200, 120);
  for (int side = 0; side < 8; ++side) {
    b.letZIPSIDE(side);
    ASSERT_EQ(b.tails().size(), 2u);
    // Index 1 is the body's tail and its first point the tip, the corner farthest from the body.
    const auto tip = b.tails()[1][0];
    EXPECT_EQ(pixelOf(b, tip.x, tip.y), kBorder) << side;
    const auto& body = b.body();
    EXPECT_EQ(body.w, side < 4 ? 180 : 200) << side;
    EXPECT_EQ(body.h, side < 4 ? 120 : 100) << side;
    // Room on the left or top moves the origin; room on the right or bottom only shortens the
    // body.
    EXPECT_EQ(body.x0, side < 2 ? 20 : 0) << side;
    EXPECT_EQ(body.y0, side >= 6 ? 20 : 0) << side;
  }
  b.letZIPSIDE(9);
  EXPECT_EQ(b.body().w, 200) << "no room for a side outside 0 to 7";
  EXPECT_TRUE(samePoints(b.tails()[1], Pts{}));
}

TEST_F(BubbleTest, SquareCornersHaveABoxOutlineAndRoundOnesQuarterCircles) {
  Ref<forms::Form> f;
  // With no tail and no shadow offsets the body fills the control, so its last pixel is 199, 99.
  auto& b = bubble(f, {{"ZIP", false}, {"BORDERROUND", 0}, {"SHADOWOFFX", 0}, {"SHADOWOFFY", 0}});
  EXPECT_EQ(pixelOf(b, 0, 0), kBorder);
  EXPECT_EQ(pixelOf(b, 199, 99), kBorder);
  EXPECT_EQ(pixelOf(b, 30, 85), kFill);
  b.letBORDERROUND(5);
  EXPECT_EQ(pixelOf(b, 0, 0), kMagenta) << "the corner is cut away";
  EXPECT_EQ(pixelOf(b, 199, 99), kMagenta);
  EXPECT_EQ(pixelOf(b, 5, 0), kBorder) << "the top line starts after the radius";
  EXPECT_EQ(pixelOf(b, 0, 5), kBorder);
  // The corner's centre is 5, 5. Pixel 2, 2 is about 4.2 away from it and so within the radius of
  // 5, while 0, 0 is about 7.1 away and falls outside.
  EXPECT_EQ(pixelOf(b, 2, 2), kFill) << "inside the quarter circle, filled";
  EXPECT_EQ(pixelOf(b, 30, 85), kFill);
}

TEST_F(BubbleTest, TheTwoHatchPhasesKeepComplementaryHalvesOfTheShadow) {
  Ref<forms::Form> f;
  auto& b = bubble(f, {{"ZIP", false}});
  auto shadowAt = [&](int x, int y) { return pixelOf(b, x, y) == 0; };
  std::vector<bool> plain, alt;
  // Columns 196 to 199 lie right of the 195 wide body, and rows 20 to 79 keep clear of the rounded
  // corners, so only the shadow's hatch is sampled. Both lists are filled row by row, which lets
  // one index pair them up later.
  for (int y = 20; y < 80; ++y)
    for (int x = 196; x < 200; ++x) plain.push_back(shadowAt(x, y));
  b.letSHADOWALT(true);
  for (int y = 20; y < 80; ++y)
    for (int x = 196; x < 200; ++x) alt.push_back(shadowAt(x, y));
  size_t i = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 196; x < 200; ++x, ++i) {
      EXPECT_NE(plain[i], alt[i]) << x << ", " << y;
      // Pixel 197, 20 has the odd difference 177 and is black in the plain phase; 196, 20 has 176
      // and stays clear. SHADOWALT swaps the two.
      EXPECT_EQ(plain[i], (x - y) % 2 != 0) << "by pixel parity at " << x << ", " << y;
    }
  // With both offsets 0 the shadow lies under the body.
  b.letSHADOWOFFX(0);
  b.letSHADOWOFFY(0);
  // The body is now 200 wide, so column 199 holds its border or the cut corners and must show no
  // black.
  for (int y = 0; y < 100; y += 7) EXPECT_NE(pixelOf(b, 199, y), 0u) << y;
}

TEST_F(BubbleTest, TheTextIsPlacedByItsAlignmentInsideTheMargins) {
  Ref<forms::Form> f;
  auto& b = bubble(f, {{"ZIP", false}, {"TEXT", "Kurzer Text"}});
  // Held by reference, so the checks below see each new placement without asking for the label
  // again.
  const auto& l = b.textLabel();
  const int32_t m = 5;
  EXPECT_EQ(l.left, m);
  EXPECT_EQ(l.width, 195 - 2 * m);
  EXPECT_EQ(l.alignment, 1) << "TEXTALIGN 1 centres";
  // The room between the margins is 85 high, so the label's middle belongs at 5 + 42.5 = 47.5. The
  // tolerance of 1 allows for whole pixel positions.
  EXPECT_NEAR(l.top + l.height / 2.0, m + (95 - 2 * m) / 2.0, 1) << "and sits in the middle";
  b.letTEXTALIGN(4);
  EXPECT_EQ(l.top, m);
  EXPECT_EQ(l.alignment, 0);
  b.letTEXTALIGN(8);
  EXPECT_EQ(l.top + l.height, 95 - 2 * m) << "two margins above the body's bottom";
  b.letTEXTALIGN(6);
  EXPECT_EQ(l.alignment, 2);
  // The code before it set alignment 2, which neither the centred nor the left placement uses, so
  // a fallback to either would show here.
  b.letTEXTALIGN(40);
  EXPECT_EQ(l.alignment, 2) << "an unknown code keeps the alignment";
  EXPECT_EQ(l.top, m);
  // A long text wraps and grows the label.
  const int32_t one = l.height;
  b.letTEXT(std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z'));
  EXPECT_GE(l.height, 3 * one);
  bool text = false;
  for (int y = l.top; y < l.top + l.height && !text; ++y)
    for (int x = l.left; x < l.left + l.width && !text; ++x) text = (pixelOf(b, x, y) & 0x808080) == 0;
  EXPECT_TRUE(text) << "the text is drawn in black";
}

TEST_F(BubbleTest, RefusedValuesChangeNothingAndReportNothing) {
  Ref<forms::Form> f;
  auto& b = bubble(f, {});
  (void)b.writeBag();  // clears the reported names
  // The count is taken after the first drawing, so only passes caused by the setters below are
  // measured.
  const int32_t passes = b.passes();
  b.letZIPDISTANCE(-1);
  // Zero is refused for the tail's size, though the corner radius accepts it, as the square corner
  // test shows.
  b.letZIPSIZE(0);
  b.letBORDERROUND(-3);
  EXPECT_EQ(b.ZIPDISTANCE(), 20);
  EXPECT_EQ(b.ZIPSIZE(), 30);
  EXPECT_EQ(b.BORDERROUND(), 5);
  EXPECT_TRUE(b.changedProperties().empty());
  EXPECT_EQ(b.passes(), passes) << "no drawing either";
  b.letZIPSIZE(10);
  // An accepted value reports exactly its own name and costs one drawing pass, which shows that
  // the empty list and the steady count above mean something.
  EXPECT_EQ(b.changedProperties(), std::vector<std::string>{"ZIPSIZE"});
  EXPECT_EQ(b.passes(), passes + 1);
}

TEST_F(BubbleTest, NewAndLoadedBalloonsAndTheDesignWithDefaultsLeftOut) {
  Ref<forms::Form> f;
  auto& loaded = bubble(f, {});
  EXPECT_EQ(loaded.TEXT(), "Bubble");
  EXPECT_EQ(loaded.BubbleID(), "") << "a loaded balloon has no identity";
  EXPECT_TRUE(loaded.SHADOW());
  auto& fresh = dynamic_cast<ctl_Bubble&>(f->addControl(kBubble, "bubNew"));
  EXPECT_EQ(fresh.TEXT(), "Label1");
  // rfind with position 0 only looks at the start, so a result of 0 means the name begins with the
  // prefix. The prefix has 11 characters, so a size above 12 demands at least two more.
  EXPECT_EQ(fresh.BubbleID().rfind("ctl_Bubble_", 0), 0u);
  EXPECT_GT(fresh.BubbleID().size(), 12u);
  EXPECT_FALSE(fresh.SHADOW());

  // Only the changed keys and the font are stored.
  fresh.letZIPSIDE(5);
  fresh.letTEXT("Hallo");
  fresh.letSHADOWALT(true);
  fresh.letFILLCOLOR(0x123456);
  for (const char* left : {"ZIP", "ZIPDISTANCE", "ZIPSIZE", "TEXTMARGIN", "BORDERROUND", "SHADOWOFFX", "TEXTCOLOR"})
    EXPECT_FALSE(bagHolds(fresh, left)) << left;
  // SHADOW is stored although the test never sets it: a new balloon has it off, while one loaded
  // without the key has it on.
  for (const char* kept : {"ZIPSIDE", "TEXTFONT", "TEXT", "SHADOWALT", "FILLCOLOR", "SHADOW"})
    EXPECT_TRUE(bagHolds(fresh, kept)) << kept;
  // The balloon read back belongs to g, so g is kept for as long as it is checked.
  auto g = roundTrip(fresh);
  auto& back = g->control<ctl_Bubble>("bubNew");
  EXPECT_EQ(back.ZIPSIDE(), 5);
  EXPECT_EQ(back.TEXT(), "Hallo");
  EXPECT_TRUE(back.SHADOWALT());
  EXPECT_FALSE(back.SHADOW()) << "stored, as it was";
  EXPECT_EQ(back.FILLCOLOR(), 0x123456);
  // This key was left out of the bag, so 30 comes from the load default.
  EXPECT_EQ(back.ZIPSIZE(), 30);
  EXPECT_EQ(std::dynamic_pointer_cast<draw::StdFont>(back.TEXTFONT())->Name(), "Tahoma");
}

TEST_F(BubbleTest, ClicksOnMagentaPassThroughAndClicksOnTheBalloonRaiseClick) {
  auto f = pixelForm("frmClick", {{"PictureBox", "picBelow", 10, 10, 200, 100, {{"BorderStyle", 0}}},
                                  {kBubble, "bubOver", 10, 10, 200, 100, {{"ZIP", false}}}});
  auto& b = f->control<ctl_Bubble>("bubOver");
  // Both controls cover the same rectangle. Order 0 puts the balloon in front, so a click reaches
  // the picture box only if the balloon lets it through.
  b.ExtenderObject()->ZOrder(Variant(int16_t{0}));
  b.REDRAW();
  pump();
  int clicks = 0, below = 0, doubles = 0;
  // The connections are declared after the counters they capture by reference, so they are
  // destroyed first.
  ScopedConnection c1 = b.Clicked.connect([&] { ++clicks; });
  ScopedConnection c2 = b.DBLCLICK.connect([&] { ++doubles; });
  ScopedConnection c3 = f->control<forms::PictureBox>("picBelow").Click.connect([&] { ++below; });
  // The body ends at x = 194 and the shadow begins at y = 5, so 199, 2 touches neither.
  forms::TestDriver::clickAt("frmClick.bubOver", 199, 2);  // right of the body, above the shadow
  pump();
  EXPECT_EQ(below, 1);
  EXPECT_EQ(clicks, 0);
  forms::TestDriver::clickAt("frmClick.bubOver", 100, 40);
  pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(below, 1);
  // The handler is called directly; no double click is sent through the driver.
  b.UserControl_DblClick();
  EXPECT_EQ(doubles, 1);
  // The event interface's numbers.
  EXPECT_EQ(b.eventDispId("Click"), 1);
  EXPECT_EQ(b.eventDispId("DBLCLICK"), 2);
}

}  // namespace
}  // namespace zrv::kavrin::test
