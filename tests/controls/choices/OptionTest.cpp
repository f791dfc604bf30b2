// The option control on real forms: clicks and Space by type, radio groups with cancels of their
// own and of partners, the value members, links, grouping by name, type, container and control
// array, group values, the frame that follows, hover and press on the box, and the stored design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/ctl_Option.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

using forms::TestDriver;

// Input is sent through the test driver or values are set through the members, and handlers write
// what the options raise into one log, so that the tests can check the order of events as well as
// the final values. A test loads its form first, then calls the recorder for the options it wants
// to follow, and clears the log between steps. One name can be chosen whose handler cancels its
// change. Other tests leave the log alone and check hover, stored settings or the visibility of a
// frame directly.
class OptionControl : public ChoiceTest {
 protected:
  ctl_Option& opt(const std::string& name) { return form->control<ctl_Option>(name); }
  // Records CHANGED (with the value the handler sees) and Click of the named options.
  void record(const std::vector<std::string>& names) {
    for (const auto& n : names) {
      auto& o = opt(n);
      // The handler runs after the new value is in place, so the log shows the value asked for. A
      // cancel takes it back afterwards: the log can say 1 while the option ends at 0. The name is
      // captured by value because the list passed in may be a temporary.
      conns.emplace_back(o.CHANGED.connect([this, n, &o](bool& cancel) {
        log.push_back(n + " CHANGED " + std::to_string(o.OPTIONVALUE()));
        if (cancelling == n) cancel = true;
      }));
      conns.emplace_back(o.Clicked.connect([this, n] { log.push_back(n + " Click"); }));
    }
  }
  // A click on the box (the background of a see-through option lets clicks through), at points
  // far enough apart that two clicks never make a double click.
  void clickBox(const std::string& name) {
    // The points are 4 pixels apart each way, and both lie in the 13-pixel box whether its top is
    // at 2 or at 6.
    far = !far;
    TestDriver::clickAt("frmTest." + name, far ? 5 : 9, far ? 6 : 10);
  }
  bool far = false;

  Ref<forms::Form> form;
  std::vector<std::string> log;
  // Declared after the form and the log, so the handlers are disconnected before either is
  // destroyed.
  std::vector<ScopedConnection> conns;
  // Holds until it is set again. Left empty, it matches no recorded name and nothing is cancelled.
  std::string cancelling;
};

TEST_F(OptionControl, ClicksTurnValuesByType) {
  const struct {
    int32_t type, from, to;
  } cases[] = {
      {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 7, 1},  // radio: always selected
      {1, 0, 1}, {1, 1, 0}, {1, 2, 1}, {1, 3, 1}, {1, 7, 1},  // check box: selected or not
      {2, 0, 1}, {2, 1, 0}, {2, 2, 0}, {2, 3, 1}, {2, 7, 7},  // three states: halves leave, 7 stays
      {5, 0, 0},                                              // an unknown type changes nothing
  };
  for (const auto& c : cases) {
    // Each case gets a new form, so neither value nor focus carries over from the case before.
    form = loadNodes({option("optA", {{"OPTIONTYPE", c.type}, {"OPTIONVALUE", c.from}, {"TEXT", "Eins"}})});
    log.clear();
    conns.clear();
    record({"optA"});
    clickBox("optA");
    const std::string what = std::to_string(c.type) + ": " + std::to_string(c.from);
    EXPECT_EQ(opt("optA").OPTIONVALUE(), c.to) << what;
    std::vector<std::string> expected;
    // CHANGED comes before Click and is left out when the value stays, as for a radio that is
    // already selected. Click is raised in either case.
    if (c.to != c.from) expected.push_back("optA CHANGED " + std::to_string(c.to));
    expected.push_back("optA Click");
    EXPECT_EQ(log, expected) << what;
  }
}

TEST_F(OptionControl, RadioGroupsClearPartnersAndCancelsStayPartial) {
  form = loadNodes({option("optA", {{"GROUP", "g"}, {"OPTIONVALUE", 1}}), option("optB", {{"GROUP", "g"}}, 120, 600),
                    option("optC", {{"GROUP", "g"}}, 120, 1080)});
  record({"optA", "optB", "optC"});
  clickBox("optB");
  EXPECT_EQ(log, (std::vector<std::string>{"optA CHANGED 0", "optB CHANGED 1", "optB Click"}))
      << "partners first, then the control's own";
  EXPECT_EQ(opt("optA").OPTIONVALUE(), 0);

  log.clear();
  clickBox("optB");
  EXPECT_EQ(log, (std::vector<std::string>{"optB Click"})) << "a selected radio: Click, no CHANGED";

  log.clear();
  // The partner is cleared before optC is asked, and optC's cancel undoes just its own step. So
  // optB stays at 0 although nothing replaced it.
  cancelling = "optC";  // its own handler cancels: the group ends with no selection
  clickBox("optC");
  EXPECT_EQ(log, (std::vector<std::string>{"optB CHANGED 0", "optC CHANGED 1", "optC Click"}));
  EXPECT_EQ(opt("optB").OPTIONVALUE(), 0);
  EXPECT_EQ(opt("optC").OPTIONVALUE(), 0);

  // This has to come before the next line: with optA already named as the one that cancels, its
  // own selection would be taken back.
  opt("optA").letValue(true);
  cancelling = "optA";  // a partner cancels its clearing: two selected
  log.clear();
  // The refusal of optA does not stop optB from being selected.
  opt("optB").letOPTIONVALUE(1);
  EXPECT_EQ(opt("optA").OPTIONVALUE(), 1);
  EXPECT_EQ(opt("optB").OPTIONVALUE(), 1);

  log.clear();
  opt("optB").letOPTIONVALUE(1);
  EXPECT_TRUE(log.empty()) << "the same value raises nothing";
}

TEST_F(OptionControl, ValueMembersAndTheirTypes) {
  form = loadNodes({option("optA", {{"OPTIONTYPE", 2}})});
  auto& o = opt("optA");
  // The two flags are independent. 0 is given as a Boolean that is False, while 3 is given as a
  // number although Value reads it as True. The plain on and off states come as Booleans, the
  // others as numbers.
  const struct {
    int32_t value;
    bool asBool;
    bool readsTrue;
  } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true}, {7, false, false}};
  for (const auto& c : cases) {
    o.letOPTIONVALUE(c.value);
    const Variant d = o.VALUEDEFAULT();
    EXPECT_EQ(d.type() == VarType::Boolean, c.asBool) << c.value;
    if (!c.asBool) EXPECT_EQ(d.toLong(), c.value);
    EXPECT_EQ(o.Value(), c.readsTrue) << c.value;
  }
  // A Boolean True is stored as 1, not as the -1 it has as an Automation number.
  o.letVALUEDEFAULT(Variant(true));
  EXPECT_EQ(o.OPTIONVALUE(), 1);
  // Numbers are rounded to a whole value: 2.5 lies midway between 2 and 3 and goes to the even
  // one.
  o.letVALUEDEFAULT(Variant(2.5));
  EXPECT_EQ(o.OPTIONVALUE(), 2) << "halves to even";
  o.letVALUEDEFAULT(Variant(false));
  EXPECT_EQ(o.OPTIONVALUE(), 0);
  // Text that is no number raises an error instead of counting as 0.
  EXPECT_THROW(o.letVALUEDEFAULT(Variant("viel")), Error);
  // The default member, late-bound.
  dispatch::let(o.self(), "", Variant(int32_t{3}));
  EXPECT_EQ(dispatch::get(o.self(), "").toLong(), 3);
  // From 3, which reads as True, False leads to 0 and not to the half state 2.
  o.letValue(false);
  EXPECT_EQ(o.OPTIONVALUE(), 0);
}

TEST_F(OptionControl, ALinkPressSpendsItsClickThenSpaceWorks) {
  form = loadNodes({option("optA", {{"OPTIONTYPE", 1}, {"TEXT", "Mehr <a href=\"DIALOG.OK();\">hier</a>"}}),
                    node("ZRV_Kavrin.ctl_Executor", "exeMain", {}, 5000, 120)});
  record({"optA"});
  auto& o = opt("optA");
  std::vector<std::string> scripts;
  conns.emplace_back(o.EXECUTE.connect([&](std::string& s) { scripts.push_back(s); }));
  // The plain text before the link has an area too, so the link is the last of at least two.
  // Stopping here also keeps back() from being called on an empty list.
  ASSERT_GE(o.links().size(), 2u) << "the caption was drawn with its link";
  const LinkArea& l = o.links().back();
  // The middle of the link's width, two pixels below its top: a link from 50 to 70 is pressed at
  // 60.
  TestDriver::clickAt("frmTest.optA", (l.StartX + l.EndX) / 2, l.StartY + 2);
  EXPECT_EQ(scripts, std::vector<std::string>{"DIALOG.OK();"});
  EXPECT_EQ(o.OPTIONVALUE(), 0) << "a link press never toggles";
  EXPECT_TRUE(o.linkHit().empty()) << "the click that followed it is spent";
  // Keys go to the control with the focus.
  o.SetFocus();
  TestDriver::keys(" ");
  EXPECT_EQ(o.OPTIONVALUE(), 1) << "Space works again";
  o.letENABLED(false);
  TestDriver::keys(" ");
  clickBox("optA");
  EXPECT_EQ(o.OPTIONVALUE(), 1) << "disabled: keys and clicks ignored";
}

TEST_F(OptionControl, HoverAndPressShowOnTheBoxOnly) {
  // A filled option (BACKSTYLE 0), so that every move over it reaches it.
  form = loadNodes({option("optA", {{"OPTIONTYPE", 1}, {"BACKSTYLE", 0}, {"TEXT", "Eins"}}),
                    node("PictureBox", "picOut", {}, 120, 1500, 1500, 600)});
  auto& o = opt("optA");
  TestDriver::mouseMoveTo("frmTest.optA", 6, 8);
  EXPECT_TRUE(o.hover()) << "over the box";
  EXPECT_EQ(o.MousePointer(), 99) << "the hand";
  // This presses without moving the pointer, so the button goes down on the box that is already
  // hovered.
  user::input::mouseDown(0);  // where the pointer is
  EXPECT_TRUE(o.pressed());
  TestDriver::mouseUp();
  EXPECT_FALSE(o.pressed());
  TestDriver::mouseMoveTo("frmTest.optA", 80, 8);
  EXPECT_FALSE(o.hover()) << "beside the box, still on the control";
  EXPECT_EQ(o.MousePointer(), 0);

  TestDriver::mouseMoveTo("frmTest.optA", 6, 8);
  ASSERT_TRUE(o.hover());
  // The pointer rests on the box, so the poll must not end a hover that is still true.
  tick();
  EXPECT_TRUE(o.hover()) << "the poll finds the pointer over the control's window";
  // The move goes to the other window and the option gets none, which is why the poll has to
  // notice that the pointer has left.
  TestDriver::mouseMoveTo("frmTest.picOut", 20, 20);
  tick();
  EXPECT_FALSE(o.hover()) << "and ends the hover once it left";

  o.letENABLED(false);
  // The same point gave a hover while the option was enabled.
  TestDriver::mouseMoveTo("frmTest.optA", 6, 8);
  EXPECT_FALSE(o.hover()) << "a disabled option takes no hover";
}

TEST_F(OptionControl, GroupsByNameTypeContainerAndArray) {
  forms::FormNode frame = node("PictureBox", "picFrame", {}, 120, 2400, 4000, 1500);
  // The frame is copied into the list below, so its child has to be added first.
  frame.children.push_back(option("optIn", {{"GROUP", "g"}}, 60, 60));
  // Group g holds one near miss for each rule: optCheck differs in type, optCase in the case of
  // the name and optIn in its container. That leaves optB as optA's partner. The two arrays, whose
  // elements carry the indexes 0 and 1, differ in GROUPBINDING.
  form = loadNodes({option("optA", {{"GROUP", "g"}, {"OPTIONVALUE", 1}}),
                    option("optCheck", {{"GROUP", "g"}, {"OPTIONTYPE", 1}, {"OPTIONVALUE", 1}}, 120, 600),
                    option("optCase", {{"GROUP", "G"}, {"OPTIONVALUE", 1}}, 120, 1080),
                    option("optB", {{"GROUP", "g"}}, 2400, 120), frame,
                    option("optArr", {{"GROUP", "a"}, {"GROUPBINDING", 1}, {"OPTIONVALUE", 1}}, 4800, 120, 0),
                    option("optArr", {{"GROUP", "a"}, {"GROUPBINDING", 1}}, 4800, 600, 1),
                    option("optBox", {{"GROUP", "b"}, {"OPTIONVALUE", 1}}, 4800, 1080, 0),
                    option("optBox", {{"GROUP", "b"}}, 4800, 1560, 1)});
  opt("optB").letValue(true);
  EXPECT_EQ(opt("optA").OPTIONVALUE(), 0) << "same container, same group";
  EXPECT_EQ(opt("optCheck").OPTIONVALUE(), 1) << "a check box is no partner of a radio";
  EXPECT_EQ(opt("optCase").OPTIONVALUE(), 1) << "group names differ in case";
  EXPECT_EQ(form->control<ctl_Option>("optIn").GROUPCONTAINER(), "picFrame");
  opt("optIn").letValue(true);
  EXPECT_EQ(opt("optB").OPTIONVALUE(), 1) << "another container";

  auto element = [&](const char* name, int i) -> ctl_Option& {
    // Elements of an array share one name, so they are found by a path with the index, such as
    // frmTest.optArr(1). A cast to a reference throws if the control found is of another type.
    return dynamic_cast<ctl_Option&>(*TestDriver::find("frmTest." + std::string(name) + "(" + std::to_string(i) + ")"));
  };
  element("optArr", 1).letValue(true);
  EXPECT_EQ(element("optArr", 0).OPTIONVALUE(), 1) << "parent binding: elements of one array never partners";
  // The list still holds both elements, although selecting one leaves the other alone. Membership
  // of the list is therefore not enough to be cleared.
  EXPECT_EQ(element("optArr", 1).GROUPCONTROLS(true)->count(), 2);
  element("optBox", 1).letValue(true);
  EXPECT_EQ(element("optBox", 0).OPTIONVALUE(), 0) << "container binding: they are";
  // False counts the partner optB alone; true counts one more, as the option itself is included.
  EXPECT_EQ(opt("optA").GROUPCONTROLS(false)->count(), 1);
  EXPECT_EQ(opt("optA").GROUPCONTROLS(true)->count(), 2);

  // Not on a form: no partners, and CHOICES holds the control alone.
  auto loose = make<ctl_Option>();
  loose->letGROUP("g");
  loose->letID("solo");
  loose->letValue(true);
  // Without a form the list is empty even when the option itself is asked for, yet CHOICE still
  // gives its ID.
  EXPECT_EQ(loose->GROUPCONTROLS(true)->count(), 0);
  EXPECT_EQ(loose->CHOICE(), "solo");
}

TEST_F(OptionControl, ChoicesReadAndWriteTheGroup) {
  form = loadNodes({option("optA", {{"GROUP", "c"}, {"OPTIONTYPE", 1}, {"ID", "x"}, {"OPTIONVALUE", 1}}),
                    option("optB", {{"GROUP", "c"}, {"OPTIONTYPE", 1}, {"ID", "x"}, {"OPTIONVALUE", 1}}, 120, 600),
                    option("optC", {{"GROUP", "c"}, {"OPTIONTYPE", 1}, {"ID", "b"}}, 120, 1080),
                    option("optD", {{"GROUP", "c"}, {"OPTIONTYPE", 1}}, 120, 1560)});
  // optA and optB are both selected under the ID x, so a plain count of selected options would
  // give 2.
  EXPECT_EQ(opt("optA").CHOICES()->count(), 1) << "a shared ID once";
  // Any member can be asked: optC is not selected itself and still reports the group's choice.
  EXPECT_EQ(opt("optC").CHOICE(), "x");
  record({"optA", "optB", "optC", "optD"});
  // The bar separates the entries. These are check boxes, so two can be selected together, and
  // each member not named is cleared.
  opt("optD").letCHOICE("b|optD");
  EXPECT_EQ(opt("optA").OPTIONVALUE(), 0);
  EXPECT_EQ(opt("optB").OPTIONVALUE(), 0);
  EXPECT_EQ(opt("optC").OPTIONVALUE(), 1);
  EXPECT_EQ(opt("optD").OPTIONVALUE(), 1) << "a member without ID is named by its NAME";
  // One event for each member that changed, so no option passes through a value in between.
  EXPECT_EQ(log, (std::vector<std::string>{"optA CHANGED 0", "optB CHANGED 0", "optC CHANGED 1", "optD CHANGED 1"}));
  EXPECT_EQ(opt("optA").CHOICE(), "b|optD");
}

TEST_F(OptionControl, TheFrameFollowsTheValue) {
  form = loadNodes({option("optA", {{"OPTIONTYPE", 1}, {"OPTIONFRAME", "picMore"}}),
                    node("PictureBox", "picMore", {}, 120, 1200, 2000, 1000)});
  auto& more = form->control<forms::PictureBox>("picMore");
  // The value is 0, so the frame is hidden although it was visible in the design.
  EXPECT_FALSE(more.Visible()) << "the first redraw hides it";
  clickBox("optA");
  EXPECT_TRUE(more.Visible());
  opt("optA").letOPTIONFRAME("picNone");
  opt("optA").letValue(false);  // an unknown name is ignored
  EXPECT_TRUE(more.Visible());
}

TEST_F(OptionControl, StoredDesignKeysOrderAndDefaults) {
  form = loadNodes({option("optA", {})});
  auto& o = opt("optA");
  auto* font = dynamic_cast<draw::StdFont*>(o.TEXTFONT().get());
  // The cast gives null for another kind of font, so the test stops before the pointer is used.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Name(), "Tahoma") << "no TEXTFONT key";
  // Currency keeps four decimal places, so 80000 stands for 8.
  EXPECT_EQ(font->Size(), Currency::fromScaled(80000));
  EXPECT_EQ(o.TEXT(), "") << "stored default";
  EXPECT_FALSE(o.AUTOSIZE());
  // A newly made option starts from other values than one loaded from a design that lacks the
  // keys: this one has a caption and sizes itself.
  auto fresh = make<ctl_Option>();
  EXPECT_EQ(fresh->TEXT(), "Core Label Control");
  EXPECT_TRUE(fresh->AUTOSIZE());
  EXPECT_EQ(fresh->TEXTALIGN(), 4);
  EXPECT_EQ(fresh->ctrlType(), "ctl_Option");

  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  o.writeBag(design);
  EXPECT_TRUE(design.ReadProperty("TEXT").isEmpty()) << "left out when empty";
  EXPECT_TRUE(design.ReadProperty("TEXTALIGN").isEmpty()) << "left out when 4";
  // A value of 0 is written all the same, unlike the empty caption and the alignment of 4.
  EXPECT_FALSE(design.ReadProperty("OPTIONVALUE").isEmpty());
  o.letTEXT("Zwei");
  o.letTEXTALIGN(6);
  o.letGROUP("g");
  o.letOPTIONTYPE(2);
  o.letOPTIONVALUE(3);
  // A new bag, so that no key from the first writing can stand in for one missing now.
  design = forms::PropertyBagRef::create();
  o.writeBag(design);
  auto copy = make<ctl_Option>();
  // The values set above differ from those of a new option, so equal members show that they were
  // read.
  copy->readBag(design);
  EXPECT_EQ(copy->TEXT(), "Zwei");
  EXPECT_EQ(copy->TEXTALIGN(), 6);
  EXPECT_EQ(copy->GROUP(), "g");
  EXPECT_EQ(copy->OPTIONTYPE(), 2);
  EXPECT_EQ(copy->OPTIONVALUE(), 3);
}

TEST_F(OptionControl, EventIdentifiersAreFixed) {
  form = loadNodes({option("optA", {})});
  auto& o = opt("optA");
  // Late-bound handlers find an event by its number, so a change of the numbering would connect
  // them to the wrong one.
  EXPECT_EQ(o.eventDispId("DBLCLICK"), 1);
  EXPECT_EQ(o.eventDispId("Click"), 2);
  EXPECT_EQ(o.eventDispId("EXECUTE"), 3);
  EXPECT_EQ(o.eventDispId("CHANGED"), 4);
}

}  // namespace
}  // namespace zrv::kavrin::test
