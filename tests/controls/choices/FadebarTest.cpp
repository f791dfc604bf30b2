// The fade bar on real forms: the band's colours as drawn, the animation driven tick by tick, the
// height that snaps back, the stored design without defaults, style files, an unknown style, and
// its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/ctl_Fadebar.h"
#include "controls/buttons/pag_Bars.h"
#include "controls/foundation/ControlStyles.h"
#include "platform/Dispatch.h"
#include "platform/forms/PropertyPage.h"
#include "tests/controls/choices/ChoiceFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Checks a fade bar by calling its tick directly and reading pixels from its persistent image, so
// results do not depend on real time. load makes a bar of known width that draws into that image
// and returns a reference owned by the fixture's form; loading again replaces the form, and the
// earlier reference must not be used after that. Other tests carry the settings through a property
// bag, a style file and a property page shared by two bars.
class Fadebar : public ChoiceTest {
 protected:
  // A bar 411 pixels wide: the band without its edge columns, one to one.
  ctl_Fadebar& load(const Settings& settings = {}) {
    // At 15 units to a pixel, 411 * 15 is the width and 105 gives the 7 rows that the colour test
    // reads as 0 to 6.
    form = loadNodes({node("ZRV_Kavrin.ctl_Fadebar", "fadA", settings, 120, 120, 411 * 15, 105)});
    auto& b = form->control<ctl_Fadebar>("fadA");
    b.letAutoRedraw(true);  // drawn into the image, so the test can read it
    b.redraw();
    return b;
  }
  Ref<forms::Form> form;
};

TEST_F(Fadebar, RowThreeColoursPerStyle) {
  // Colours are written blue, green, red, as pixel returns them: 0x000096 for style 2 is a dark
  // red.
  const struct {
    int32_t style;
    uint32_t at2, at200, at410;
  } cases[] = {
      {0, 0x963200, 0xE6D0C3, 0x963200}, {1, 0x009600, 0xC5E6C5, 0x009600}, {2, 0x000096, 0xC5C5E6, 0x000096},
      {3, 0xFD3A00, 0xFFE58D, 0xFF4700}, {4, 0x591900, 0xEFDDC5, 0x591900}, {5, 0x01CCFF, 0xA4ECFE, 0x0BCEFE},
  };
  auto& b = load();
  for (const auto& c : cases) {
    // No redraw follows, so the setter itself has to repaint the image before the pixels are read.
    b.letStyle(c.style);
    // Band column x stands at pixel x - 1.
    EXPECT_EQ(pixel(b, 1, 3), c.at2) << c.style;
    EXPECT_EQ(pixel(b, 199, 3), c.at200) << c.style;
    EXPECT_EQ(pixel(b, 409, 3), c.at410) << c.style;
    EXPECT_EQ(pixel(b, 100, 0), 0u) << "black top row";
    EXPECT_EQ(pixel(b, 100, 6), 0u) << "black bottom row";
  }
}

TEST_F(Fadebar, TicksMoveBySpeedAndTheTimerFollowsAnimated) {
  auto& b = load();
  EXPECT_FALSE(b.timerRunning());
  for (int i = 0; i < 10; ++i) b.tick();
  EXPECT_EQ(b.offset(), -40) << "Speed -4, ten ticks";
  const uint32_t before = pixel(b, 50, 3);
  // With speed 0 a tick still paints but the offset stays, so the same column must keep its
  // colour.
  b.letSpeed(0);
  b.tick();
  EXPECT_EQ(b.offset(), -40);
  EXPECT_EQ(pixel(b, 50, 3), before) << "repainted in place";
  // Two steps of this size add up to 4,000,000,000, more than a 32-bit signed integer holds
  // (2,147,483,647), so the offset has to be brought back into range as it moves.
  b.letSpeed(2000000000);
  b.tick();
  b.tick();
  EXPECT_GT(b.offset(), -411);
  EXPECT_LT(b.offset(), 411) << "kept within a width, whatever the speed";
  b.letAnimated(true);
  EXPECT_TRUE(b.timerRunning());
  b.letAnimated(false);
  EXPECT_FALSE(b.timerRunning());
}

TEST_F(Fadebar, HeightSnapsAndUnknownStylesDrawNothing) {
  auto& b = load();
  b.ExtenderObject()->setHeight(600);
  b.redraw();
  EXPECT_EQ(b.ExtenderObject()->Height(), 105) << "7 pixels";
  // Known styles run from 0 to 5. The tick makes the bar paint with the unknown one, which it has
  // to survive.
  b.letStyle(9);
  b.tick();
  EXPECT_EQ(b.Style(), 9) << "stored, drawn as nothing";
}

TEST_F(Fadebar, DefaultsAreNotStoredAndStylesRoundTrip) {
  auto& b = load();
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  b.writeBag(design);
  // An empty value means the key was not written, because the bar still has its defaults.
  for (const char* key : {"Style", "Animated", "Speed"}) EXPECT_TRUE(design.ReadProperty(key).isEmpty()) << key;
  // Reads the bag without those keys, so the values below are the defaults that reading falls back
  // on.
  auto copy = make<ctl_Fadebar>();
  copy->readBag(design);
  EXPECT_EQ(copy->Style(), 4);
  EXPECT_EQ(copy->Speed(), -4);
  EXPECT_FALSE(copy->Animated());

  auto& stored = load({{"Style", 2}, {"Animated", true}, {"Speed", 1}});
  EXPECT_EQ(stored.Style(), 2);
  EXPECT_TRUE(stored.timerRunning()) << "reading switches the timer";

  zrv::test::TempFolder folder;
  const std::string file = folder.file("Rot.ctl_Fadebar.zrv-csy");
  stored.ctrlSaveStyle(file);
  // Made without a form, so its values can only come from its defaults or the style file; those
  // expected differ from the defaults.
  auto other = make<ctl_Fadebar>();
  other->ctrlLoadStyle(file);
  EXPECT_EQ(other->Style(), 2);
  EXPECT_EQ(other->Speed(), 1);
  EXPECT_TRUE(other->Animated());
}

TEST_F(Fadebar, PageReadsTheFirstAndWritesAll) {
  // The two bars differ in style and speed, so it shows which one the page was filled from and
  // whether the other was overwritten.
  form = loadNodes({node("ZRV_Kavrin.ctl_Fadebar", "fadA", {{"Style", 1}, {"Speed", 2}}, 120, 120, 3000, 105),
                    node("ZRV_Kavrin.ctl_Fadebar", "fadB", {}, 120, 600, 3000, 105)});
  auto& a = form->control<ctl_Fadebar>("fadA");
  auto& bb = form->control<ctl_Fadebar>("fadB");
  auto host = forms::showPropertyPages({a.self(), bb.self()});
  ASSERT_EQ(host->pageCount(), 3);
  auto& page = dynamic_cast<pag_Fadebar&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Fadebar");
  EXPECT_EQ(inputsOverHeader(*host, page), std::vector<std::string>{}) << "every input below the header";
  EXPECT_EQ(dispatch::get(page.input("txt_Speed").self(), "Text").toString(), "2");
  EXPECT_EQ(dispatch::get(page.input("lst_Style").self(), "Text").toString(), "1: Gr\xFCn");
  // Filling the inputs from the control must not count as an edit.
  EXPECT_FALSE(page.Changed());
  // A fraction with a decimal comma; the speed is a whole number and comes out as 2. The first bar
  // had 2 already, so it is the second, at -4 before, that proves the writing.
  dispatch::let(page.input("txt_Speed").self(), "Text", Variant("2,5"));
  EXPECT_TRUE(page.Changed()) << "editing the speed marks the page";
  dispatch::let(page.input("opt_Animated").self(), "Value", Variant(int16_t{1}));
  host->apply();
  for (ctl_Fadebar* bar : {&a, &bb}) {
    EXPECT_EQ(bar->Speed(), 2);
    EXPECT_TRUE(bar->Animated());
    // The style was not edited, yet the second bar goes from its default 4 to 1: applying writes
    // the page's unchanged inputs too.
    EXPECT_EQ(bar->Style(), 1);
  }
  // Text that is no number is stored as speed 0 and does not keep the old value.
  dispatch::let(page.input("txt_Speed").self(), "Text", Variant("abc"));
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(a.Speed(), 0);
}

}  // namespace
}  // namespace zrv::kavrin::test
