// The gradient area on real forms: stripes by width and minimum distance, the members' limits on
// let, get and from a stored design, the defaults of a design without keys, the angle, the design
// round trip, the paint that waits for the window and the queue's topics.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/ControlContract.h"
#include "controls/pictures/ctl_Gradient.h"
#include "platform/forms/Form.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kGradientId = "ZRV_Kavrin.ctl_Gradient";

// Fixture that puts one gradient on a form and reads back its pixels. The tests judge the result
// by colours at chosen points and by counting the stripes along a row.
class Gradient : public PictureTest {
 protected:
  // ScaleMode 3 makes the sizes pixels, so w and h match the coordinates used with at. Each call
  // makes a new form, so a reference from an earlier call should not be used afterwards.
  ctl_Gradient& place(std::vector<std::pair<std::string, Variant>> settings, int w = 300, int h = 60) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 6000.0}, {"Height", 5000.0}, {"ScaleMode", 3.0}};
    forms::FormNode n;
    n.className = kGradientId;
    n.name = "grdA";
    n.properties = {{"Left", 10.0}, {"Top", 10.0}, {"Width", double(w)}, {"Height", double(h)},
                    {"PropertyBag", bag(settings)}};
    d.root.children.push_back(n);
    form = make<forms::Form>(forms::writeFormDescription(d));
    form->show();
    pump();
    auto& g = form->control<ctl_Gradient>("grdA");
    // Must be on before the paint, so that the drawing is kept for at to read.
    g.letAutoRedraw(true);
    g.UserControl_Paint();
    return g;
  }
  // The number of runs of one colour along a row.
  static int runs(ctl_Gradient& g, int y, int w) {
    // The first pixel opens the first run, and each change of colour adds one. Neighbouring
    // stripes of equal colour would count as one, so callers use black to white.
    int n = 1;
    for (int x = 1; x < w; ++x)
      if (at(g, x, y) != at(g, x - 1, y)) ++n;
    return n;
  }
  Ref<forms::Form> form;
};

TEST_F(Gradient, StripesFollowTheWidthAndTheMinimumDistance) {
  // With no stripe keys the defaults are 256 stripes at least 3 pixels apart. 300 / 3 leaves room
  // for only 100, so the distance wins. With 10 stripes of 30 pixels the number wins.
  auto& g = place({{"COLOR1", 0}, {"COLOR2", 0xFFFFFF}});
  EXPECT_EQ(runs(g, 5, 300), 100) << "300 pixels at least 3 apart";
  EXPECT_EQ(at(g, 0, 5), 0u);
  EXPECT_EQ(at(g, 299, 5), 0xFFFFFFu);
  g.letSTRIPES(10);
  EXPECT_EQ(runs(g, 5, 300), 10);
}

// STRIPES is kept within 2 to 1024 and the distance within 1 to 512, on both ways in. The stored
// key is STRIPESMINDIST while the member is STRIPEMINDIST.
TEST_F(Gradient, LimitsOnLetGetAndFromAStoredDesign) {
  struct Case {
    const char* key;
    int32_t value, kept;
  };
  const Case cases[] = {{"STRIPES", 1, 2},          {"STRIPES", 5000, 1024},       {"STRIPES", 300, 300},
                        {"STRIPESMINDIST", 0, 1},   {"STRIPESMINDIST", -5, 1},     {"STRIPESMINDIST", 600, 512},
                        {"STRIPESMINDIST", 7, 7}};
  for (const Case& c : cases) {
    auto& stored = place({{c.key, c.value}});
    const bool stripes = std::string(c.key) == "STRIPES";
    EXPECT_EQ(stripes ? stored.STRIPES() : stored.STRIPEMINDIST(), c.kept) << c.key << " " << c.value << " stored";
    if (stripes)
      stored.letSTRIPES(c.value);
    else
      stored.letSTRIPEMINDIST(c.value);
    EXPECT_EQ(stripes ? stored.STRIPES() : stored.STRIPEMINDIST(), c.kept) << c.key << " " << c.value << " let";
  }
  // A stored distance of 0 still paints.
  auto& zero = place({{"COLOR1", 0}, {"COLOR2", 0xFFFFFF}, {"STRIPESMINDIST", 0}, {"STRIPES", 20}});
  EXPECT_EQ(runs(zero, 5, 300), 20);
}

// A new control and a design without keys differ in the second colour, red against white. The low
// byte of a colour is red, so 0x0000FF is red.
TEST_F(Gradient, NewAndMissingValuesAndTheDesignRoundTrip) {
  auto fresh = make<ctl_Gradient>();
  fresh->UserControl_Initialize();
  EXPECT_EQ(fresh->COLOR2(), 0x0000FF) << "a new control: red";
  EXPECT_EQ(fresh->STRIPES(), 256);
  EXPECT_EQ(fresh->STRIPEMINDIST(), 3);

  auto& missing = place({});
  EXPECT_EQ(missing.COLOR1(), 0);
  EXPECT_EQ(missing.COLOR2(), 0xFFFFFF) << "a stored one without the key: white";
  EXPECT_EQ(missing.STRIPEMINDIST(), 3);
  EXPECT_EQ(missing.STRIPES(), 256);
  EXPECT_DOUBLE_EQ(missing.ANGLE(), 0);

  auto& set = place({{"COLOR1", 0x102030}, {"COLOR2", 0x405060}, {"ANGLE", 33.5}, {"STRIPES", 64},
                     {"STRIPESMINDIST", 5}});
  // The bytes are read with a plain property bag, so the key names themselves are checked and not
  // just the control's own reader.
  const std::vector<uint8_t> bytes = set.writeBag();
  stavik::PropertyBag back;
  back.letContents(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(back.ReadProperty("COLOR1").toLong(), 0x102030);
  EXPECT_EQ(back.ReadProperty("COLOR2").toLong(), 0x405060);
  EXPECT_DOUBLE_EQ(back.ReadProperty("ANGLE").toDouble(), 33.5);
  EXPECT_EQ(back.ReadProperty("STRIPES").toLong(), 64);
  EXPECT_EQ(back.ReadProperty("STRIPESMINDIST").toLong(), 5) << "the stored spelling";
  EXPECT_TRUE(back.ReadProperty("STRIPEMINDIST").isEmpty());
  // Changes are reported under the member's name, without the S of the stored key.
  set.letSTRIPEMINDIST(9);
  EXPECT_EQ(set.changedProperties().back(), "STRIPEMINDIST");
}

// The area is 60 wide and 120 high, so a gradient still running across would show in the row
// checks, where both ends must be equal.
TEST_F(Gradient, AtNinetyDegreesTheColourRunsDown) {
  auto& g = place({{"COLOR1", 0}, {"COLOR2", 0xFFFFFF}, {"ANGLE", 90.0}}, 60, 120);
  EXPECT_EQ(at(g, 0, 0), 0u);
  EXPECT_EQ(at(g, 59, 0), 0u) << "one colour across";
  EXPECT_EQ(at(g, 30, 119), 0xFFFFFFu);
  EXPECT_EQ(at(g, 0, 60), at(g, 59, 60));
  EXPECT_NE(at(g, 30, 10), at(g, 30, 100));
}

// Without a window a paint request is queued, and further requests join the entry already waiting.
// Here a paint and a new angle add one entry in total.
TEST_F(Gradient, APaintBeforeTheWindowWaitsOnTheQueue) {
  auto g = make<ctl_Gradient>();
  auto events = mdl_GlobalExtern::hSharedEvents();
  const int32_t before = events->count();
  g->UserControl_Paint();
  g->letANGLE(45);
  EXPECT_EQ(events->count(), before + 1) << "one entry for any number of requests";
  EXPECT_TRUE(static_cast<ControlContract&>(*g).CALLBACK(nullptr, "OTHER", Variant(0), Variant(0), nullptr).isEmpty());
  tick();
  // On a form: the topic "D" repaints.
  auto& placed = place({{"COLOR1", 0x0000FF}, {"COLOR2", 0x0000FF}});
  placed.Cls();
  EXPECT_TRUE(static_cast<ControlContract&>(placed).CALLBACK(nullptr, "D", Variant(0), Variant(0), nullptr).isEmpty());
  EXPECT_EQ(at(placed, 10, 10), 0x0000FFu);
}

}  // namespace
}  // namespace zrv::kavrin::test
