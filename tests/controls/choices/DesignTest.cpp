// The four controls' designs through a form description: each control described, the description
// written and read, a form loaded from it, and every stored value back.
#include <gtest/gtest.h>

#include <string>

#include "controls/buttons/ctl_Fadebar.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/buttons/ctl_Slider.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

// Sets values on four freshly loaded controls, lets them describe themselves, turns the
// description into text and back, and loads a second form from it. The controls start with empty
// settings, so a value found on the second form must have come through the description. The first
// form is reset before the second is made, and from then on the checks use references to the new
// controls.
class ChoiceDesigns : public ChoiceTest {};

TEST_F(ChoiceDesigns, RoundTripThroughAFormDescription) {
  auto f = loadNodes({option("optA", {}), node("ZRV_Kavrin.ctl_Fadebar", "fadA", {}, 120, 600, 3000, 105),
                      node("ZRV_Kavrin.ctl_Percent", "barA", {}, 120, 900, 3000, 300),
                      node("ZRV_Kavrin.ctl_Slider", "sldA", {}, 120, 1500, 3000, 450)});
  auto& o = f->control<ctl_Option>("optA");
  o.letOPTIONTYPE(2);
  o.letOPTIONVALUE(3);
  o.letGROUP("Gruppe");
  o.letTEXT("Mit <b>Fett</b>");
  o.letTEXTALIGN(9);
  // The font is changed in place through the object the control returns, with no setter called, so
  // the description has to pick up the font's present state.
  dynamic_cast<draw::StdFont&>(*o.TEXTFONT()).setName("Verdana");
  auto& fade = f->control<ctl_Fadebar>("fadA");
  fade.letStyle(5);
  fade.letSpeed(2);
  auto& bar = f->control<ctl_Percent>("barA");
  // The range goes first, then a value inside it.
  bar.letValueMax(250);
  bar.letValueCur(125.5);
  bar.letBorderOuter(false);
  bar.letValueFill(3);
  auto& sld = f->control<ctl_Slider>("sldA");
  // The whole-number switch and the minimum are changed before the value, as -2.5 has a fraction
  // and lies below zero.
  sld.letValueInt(false);
  sld.letValueMin(-10);
  sld.letValueCur(-2.5);
  sld.letTicksInterval(2.5);

  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  d.root.properties = {{"Width", 9000.0}, {"Height", 6000.0}};
  // The form's root is written by hand above; the control nodes come from the controls themselves.
  for (const char* name : {"optA", "fadA", "barA", "sldA"}) d.root.children.push_back(f->findControl(name)->describe());
  const std::string text = forms::writeFormDescription(d);
  forms::resetFormsForTests();
  auto g = make<forms::Form>(forms::readFormDescription(text));
  g->show();
  pump();

  auto& o2 = g->control<ctl_Option>("optA");
  EXPECT_EQ(o2.OPTIONTYPE(), 2);
  EXPECT_EQ(o2.OPTIONVALUE(), 3);
  EXPECT_EQ(o2.GROUP(), "Gruppe");
  EXPECT_EQ(o2.TEXT(), "Mit <b>Fett</b>");
  EXPECT_EQ(o2.TEXTALIGN(), 9);
  EXPECT_EQ(dynamic_cast<draw::StdFont&>(*o2.TEXTFONT()).Name(), "Verdana");
  auto& fade2 = g->control<ctl_Fadebar>("fadA");
  EXPECT_EQ(fade2.Style(), 5);
  EXPECT_EQ(fade2.Speed(), 2);
  auto& bar2 = g->control<ctl_Percent>("barA");
  EXPECT_EQ(bar2.ValueMax(), 250);
  // Compared exactly, which works because 125.5, like the slider's 2.5, has an exact binary form.
  EXPECT_EQ(bar2.ValueCur(), 125.5);
  EXPECT_FALSE(bar2.BorderOuter());
  EXPECT_EQ(bar2.ValueFill(), 3);
  auto& sld2 = g->control<ctl_Slider>("sldA");
  EXPECT_FALSE(sld2.ValueInt());
  EXPECT_EQ(sld2.ValueMin(), -10);
  EXPECT_EQ(sld2.ValueCur(), -2.5);
  EXPECT_EQ(sld2.TicksInterval(), 2.5);
}

}  // namespace
}  // namespace zrv::kavrin::test
