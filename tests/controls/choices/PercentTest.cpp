// The percent bar on real forms: clamping at paint over every kind of range, the rounding of the
// share, the frame with and without the outer face, the defaults of a stored bar, the paint that
// waits for a window, and its page on several bars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/buttons/ctl_Percent.h"
#include "controls/buttons/pag_Bars.h"
#include "platform/Dispatch.h"
#include "platform/forms/PropertyPage.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

// A bar is placed on a form, its range and value are set, and the result is read back from the
// value, the drawn flag and the rectangles of the frame and the value face. Setting a member of a
// bar with a window paints it at once, and the paint writes the clamped value back, so a setter
// can change what a getter returns later. The loader returns a reference into the form held here,
// so a second load replaces the bar that an earlier reference meant.
class PercentBar : public ChoiceTest {
 protected:
  // A bar 80 x 20 pixels.
  ctl_Percent& load(const Settings& settings = {}) {
    form = loadNodes({node("ZRV_Kavrin.ctl_Percent", "barA", settings, 120, 120, 1200, 300)});
    return form->control<ctl_Percent>("barA");
  }
  Ref<forms::Form> form;
};

TEST_F(PercentBar, ThePaintClampsOverEveryRange) {
  // In the reversed range, 50 is first raised to the minimum 100 and then cut to the maximum 0, so
  // the maximum wins and the bar is full. The other order would end at 100. A value that is not a
  // number falls to the minimum, and a value at the minimum draws no face.
  const struct {
    const char* what;
    double min, max, cur, after;
    bool drawn;
    bool full;
  } cases[] = {
      {"below", 0, 100, -5, 0, false, false},    {"above", 0, 100, 150, 100, true, true},
      {"inside", 0, 100, 50, 50, true, false},    {"equal range", 20, 20, 50, 20, false, false},
      {"reversed", 100, 0, 50, 0, true, true},    {"not a number", 0, 100, std::nan(""), 0, false, false},
  };
  auto& b = load({{"BorderOuter", false}});
  for (const auto& c : cases) {
    b.letValueMin(c.min);
    b.letValueMax(c.max);
    // Set last, because the paints after the two range setters may already clamp the value left
    // from the case before.
    b.letValueCur(c.cur);
    EXPECT_EQ(b.ValueCur(), c.after) << c.what;
    EXPECT_EQ(b.valueDrawn(), c.drawn) << c.what;
    // The face is inset by 2 pixels on each side: 80 - 4 = 76.
    if (c.full) EXPECT_EQ(b.valueFace().Width, b.frameFace().Width - 4) << c.what;
  }
}

TEST_F(PercentBar, SharesRoundHalfToEven) {
  auto& b = load({{"BorderOuter", false}});
  ASSERT_EQ(b.frameFace().Width, 80);
  ASSERT_EQ(b.frameFace().Left, 0);
  b.letValueMax(76);  // the value face is 76 pixels wide: one unit a pixel
  // At 2.5 and 3.5 the share lies midway between two pixels and goes to the even one, 2 and 4. At
  // 0.4 the width rounds to 0, yet the face counts as drawn because the value is above the
  // minimum.
  const struct {
    double cur;
    int32_t width;
  } cases[] = {{2.5, 2}, {3.5, 4}, {0.4, 0}, {76, 76}};
  for (const auto& c : cases) {
    b.letValueCur(c.cur);
    EXPECT_TRUE(b.valueDrawn()) << c.cur;
    EXPECT_EQ(b.valueFace().Width, c.width) << c.cur;
    EXPECT_EQ(b.valueFace().Left, 2) << "inset by 2";
  }
  b.letBorderOuter(true);
  EXPECT_EQ(b.frameFace().Left, 5);
  // With the outer face, BorderWidth 5 is taken from both sides: 80 - 10 = 70. Width 2 below gives
  // 80 - 4 = 76.
  EXPECT_EQ(b.frameFace().Width, 70) << "inset by BorderWidth";
  EXPECT_EQ(b.valueFace().Left, 5) << "the value face has the frame's rectangle";
  b.letBorderWidth(2);
  EXPECT_EQ(b.frameFace().Width, 76);
}

TEST_F(PercentBar, StoredDefaultsDifferFromNewOnes) {
  auto& b = load();
  EXPECT_EQ(b.ValueColor(), 87 * 65536 + 24 * 256) << "RGB(0, 24, 87) when the key is missing";
  // The second colour has no fixed default of its own here.
  EXPECT_EQ(b.ValueColor2(), b.ValueColor()) << "follows the colour just read";
  EXPECT_FALSE(b.BarRamSensitive());
  EXPECT_EQ(b.BORDERSTYLE(), 60);
  EXPECT_EQ(b.BorderFill(), 0);
  auto fresh = make<ctl_Percent>();
  EXPECT_EQ(fresh->ValueColor(), 181 * 65536 + 106 * 256);
  EXPECT_TRUE(fresh->BarRamSensitive());
  EXPECT_EQ(fresh->BORDERSTYLE(), 80);
  EXPECT_EQ(fresh->ctrlType(), "ctl_Percent");

  b.letValueCur(33);
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  b.writeBag(design);
  // The new bar starts with style 80 and another colour, so the equal values below come from the
  // design.
  auto copy = make<ctl_Percent>();
  copy->readBag(design);
  EXPECT_EQ(copy->ValueCur(), 33);
  EXPECT_EQ(copy->BORDERSTYLE(), 60);
  EXPECT_EQ(copy->ValueColor(), b.ValueColor());
}

TEST_F(PercentBar, AWaitingPaintLeavesTheValueAsSet) {
  auto bar = make<ctl_Percent>();  // no window yet
  // Without a window there is no paint, and so no clamping: 500 stays, while the placed bar below
  // comes back at its maximum of 100.
  bar->letValueCur(500);
  EXPECT_EQ(bar->ValueCur(), 500);
  auto& placed = load();
  placed.letValueCur(500);
  EXPECT_EQ(placed.ValueCur(), 100);
}

TEST_F(PercentBar, PageOnSeveralBarsKeepsStyle80) {
  form = loadNodes({node("ZRV_Kavrin.ctl_Percent", "barA", {{"BorderStyle", 80}, {"ValueMax", 200.0}}, 120, 120),
                    node("ZRV_Kavrin.ctl_Percent", "barB", {{"BorderStyle", 40}}, 120, 900)});
  auto& a = form->control<ctl_Percent>("barA");
  auto& b = form->control<ctl_Percent>("barB");
  // The first bar in the list supplies what the page shows: style 80 and maximum 200 are barA's.
  auto host = forms::showPropertyPages({a.self(), b.self()});
  ASSERT_EQ(host->pageCount(), 2);
  auto& page = dynamic_cast<pag_Percent&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Image");
  EXPECT_EQ(inputsOverHeader(*host, page), std::vector<std::string>{}) << "every input below the header";
  EXPECT_EQ(dispatch::get(page.input("lst_BorderStyle").self(), "Text").toString(), "80 - Gruppenrahmen");
  EXPECT_EQ(dispatch::get(page.input("txt_ValueMax").self(), "Text").toString(), Variant(200.0).toString());
  // Filling the inputs from the bars must not count as an edit.
  EXPECT_FALSE(page.Changed());
  // The text is made by the same conversion that the page's values go through, so the decimal sign
  // suits the machine's settings.
  dispatch::let(page.input("txt_ValueCur").self(), "Text", Variant(Variant(12.5).toString()));
  EXPECT_TRUE(page.Changed());
  host->apply();
  // Apply writes the untouched inputs too: barB takes over style 80 and maximum 200, although just
  // the current value was edited.
  for (ctl_Percent* bar : {&a, &b}) {
    EXPECT_EQ(bar->BORDERSTYLE(), 80) << "kept";
    EXPECT_EQ(bar->ValueMax(), 200);
    EXPECT_EQ(bar->ValueCur(), 12.5);
  }
  // The list has no entry for 35. The bar is changed behind the page's back, so the page has to be
  // told to read it again.
  a.letBORDERSTYLE(35);
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(dispatch::get(page.input("lst_BorderStyle").self(), "Text").toString(), "40 - Rahmen")
      << "the nearest entry";
}

}  // namespace
}  // namespace zrv::kavrin::test
