// The report's exchange with an application's editing dialog and form: a fake late-bound dialog
// whose controls answer the five type names (and a label and a dialog with two controls only), a
// real form of the forms layer driven as a user would, and EDIT with and without "Entry".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/script/cls_Report.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"

namespace zrv::stavik::reportfake {

// Controls answer their class name as type name, so each kind is a class of that name. Every one
// has all three properties, so a property taken from the wrong row of the table would show.
#define ZRV_REPORT_FAKE_CONTROL(Name)                  \
  class Name : public Object {                         \
    ZRV_OBJECT(Name)                                   \
   public:                                             \
    std::string TEXT = "?";                            \
    std::string TextRTF = "?";                         \
    Variant VALUE;                                     \
  };                                                   \
  ZRV_CLASS(Name, "ReportTests", ClassKind::NotCreatable, "") { \
    c.field("TEXT", &Name::TEXT);                      \
    c.field("TextRTF", &Name::TextRTF);                \
    c.field("VALUE", &Name::VALUE);                    \
  }

// The text properties start as "?" and VALUE as Empty, so a property that was not written can be
// recognised. Label has the same properties as the others; if the exchange skips it, the reason
// can only be its type name.
ZRV_REPORT_FAKE_CONTROL(TextBox)
ZRV_REPORT_FAKE_CONTROL(RichTextBox)
ZRV_REPORT_FAKE_CONTROL(ctl_Editor)
ZRV_REPORT_FAKE_CONTROL(CheckBox)
ZRV_REPORT_FAKE_CONTROL(OptionButton)
ZRV_REPORT_FAKE_CONTROL(Label)
#undef ZRV_REPORT_FAKE_CONTROL

class FakeDialog : public Object {
  // Each member is a plain object reference, so a test can put a control of another kind under a
  // name, as is done later with a label in place of txt_Name.
  ZRV_OBJECT(FakeDialog)
 public:
  ObjectRef txt_Locked, txt_Name, txt_Description, txt_Base, txt_Target;
  ObjectRef txt_Sort1, txt_Sort2, txt_Sort3, txt_Sort4, txt_Sort5;
  ObjectRef opt_Sortasc1, opt_Sortasc2, opt_Sortasc3, opt_Sortasc4, opt_Sortasc5;
};
ZRV_CLASS(FakeDialog, "ReportTests", ClassKind::NotCreatable, "") {
  using C = FakeDialog;
  // The report finds the controls by these names through late binding. A name missing here would
  // be skipped silently by the exchange and not reported as an error.
  c.field("txt_Locked", &C::txt_Locked);
  c.field("txt_Name", &C::txt_Name);
  c.field("txt_Description", &C::txt_Description);
  c.field("txt_Base", &C::txt_Base);
  c.field("txt_Target", &C::txt_Target);
  c.field("txt_Sort1", &C::txt_Sort1);
  c.field("txt_Sort2", &C::txt_Sort2);
  c.field("txt_Sort3", &C::txt_Sort3);
  c.field("txt_Sort4", &C::txt_Sort4);
  c.field("txt_Sort5", &C::txt_Sort5);
  c.field("opt_Sortasc1", &C::opt_Sortasc1);
  c.field("opt_Sortasc2", &C::opt_Sortasc2);
  c.field("opt_Sortasc3", &C::opt_Sortasc3);
  c.field("opt_Sortasc4", &C::opt_Sortasc4);
  c.field("opt_Sortasc5", &C::opt_Sortasc5);
}

// Only two controls: every other name is an unknown member (438).
class SparseDialog : public Object {
  ZRV_OBJECT(SparseDialog)
 public:
  ObjectRef txt_Name, txt_Sort1;
};
ZRV_CLASS(SparseDialog, "ReportTests", ClassKind::NotCreatable, "") {
  // The names are spelled in a different case from FakeDialog's. The test still expects both
  // controls to be found, so the lookup must ignore case.
  c.field("TXT_NAME", &SparseDialog::txt_Name);
  c.field("txt_sort1", &SparseDialog::txt_Sort1);
}

class EditForm : public Object {
  ZRV_OBJECT(EditForm)
 public:
  // EDIT assigns the report here before it calls SHOW; SHOW relies on that, since it writes
  // through Entry without checking it.
  ObjectRef Entry;
  int shown = 0;
  // The application's form edits the report it was handed.
  void SHOW() {
    ++shown;
    // The write goes through the reference, late bound, so it changes the caller's report and not
    // a copy.
    dispatch::let(Entry, "NAME", Variant("edited"));
  }
};
ZRV_CLASS(EditForm, "ReportTests", ClassKind::NotCreatable, "") {
  c.field("Entry", &EditForm::Entry);
  c.method("SHOW", &EditForm::SHOW);
}

class FormWithoutEntry : public Object {
  ZRV_OBJECT(FormWithoutEntry)
 public:
  // Stays 0 when EDIT fails at the missing Entry, which shows that the form was not opened first.
  int shown = 0;
  void SHOW() { ++shown; }
};
ZRV_CLASS(FormWithoutEntry, "ReportTests", ClassKind::NotCreatable, "") {
  c.method("SHOW", &FormWithoutEntry::SHOW);
}

// A real editing form: text boxes, a check box and an option button, and a label that carries a
// report control's name.
class frmReportEdit : public forms::Form {
  ZRV_OBJECT(frmReportEdit)
 public:
  // The design has fewer controls than the report can exchange: no txt_Locked, txt_Base or
  // txt_Target and just two sort positions. The label under the name txt_Description is there to
  // be passed over.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmReportEdit
  Caption = "Report"
  Width = 6000
  Height = 4000
  Begin TextBox txt_Name
    Left = 120
    Top = 120
    Width = 2400
    Height = 300
  End
  Begin Label txt_Description
    Left = 120
    Top = 480
    Width = 2400
    Height = 300
    Caption = "label"
  End
  Begin TextBox txt_Sort1
    Left = 120
    Top = 840
    Width = 2400
    Height = 300
  End
  Begin TextBox txt_Sort2
    Left = 120
    Top = 1200
    Width = 2400
    Height = 300
  End
  Begin CheckBox opt_Sortasc1
    Left = 2640
    Top = 840
    Width = 1200
    Height = 300
  End
  Begin OptionButton opt_Sortasc2
    Left = 2640
    Top = 1200
    Width = 1200
    Height = 300
  End
End
)";
  frmReportEdit() : Form(kDesign) {}
  // The getters hand out the control's own object, so the exchange sees a real control with its
  // real type name. The template argument must match the kind given in the design text.
  ObjectRef txt_Name() { return control<forms::TextBox>("txt_Name").self(); }
  ObjectRef txt_Description() { return control<forms::Label>("txt_Description").self(); }
  ObjectRef txt_Sort1() { return control<forms::TextBox>("txt_Sort1").self(); }
  ObjectRef txt_Sort2() { return control<forms::TextBox>("txt_Sort2").self(); }
  ObjectRef opt_Sortasc1() { return control<forms::CheckBox>("opt_Sortasc1").self(); }
  ObjectRef opt_Sortasc2() { return control<forms::OptionButton>("opt_Sortasc2").self(); }
};
ZRV_CLASS(frmReportEdit, "ReportTests", ClassKind::NotCreatable, "") {
  // Adds the members common to forms first; the getters after it publish this form's controls by
  // name for late binding.
  forms::declareFormMembers(c);
  c.get("txt_Name", &frmReportEdit::txt_Name);
  c.get("txt_Description", &frmReportEdit::txt_Description);
  c.get("txt_Sort1", &frmReportEdit::txt_Sort1);
  c.get("txt_Sort2", &frmReportEdit::txt_Sort2);
  c.get("opt_Sortasc1", &frmReportEdit::opt_Sortasc1);
  c.get("opt_Sortasc2", &frmReportEdit::opt_Sortasc2);
}

}  // namespace zrv::stavik::reportfake

namespace zrv::stavik {
namespace {

using namespace reportfake;

template <class T>
Ref<T> ctl(const std::string& text) {
  // Both text properties get the same text. After a load, the one that still has it was not
  // written; on a save it makes no difference to the result which one is read. VALUE stays Empty.
  auto c = make<T>();
  c->TEXT = text;
  c->TextRTF = text;
  return c;
}

Ref<cls_Report> reportWithSortKeys(int keys) {
  auto r = make<cls_Report>();
  r->LOCKED = "locked";
  r->NAME = "name";
  r->DESCRIPTION = "description";
  r->BASE = "base";
  r->Target = "target";
  // Adds a key and a direction together, so both lists have the same length. Odd positions ascend:
  // with keys = 3 the directions are True, False, True.
  for (int i = 1; i <= keys; ++i) {
    r->SORT()->add("key" + std::to_string(i));
    r->SORTASCENDING()->add(i % 2 == 1);
  }
  return r;
}

// A dialog of every text kind: Locked/Name as TextBox, Description/Base as RichTextBox, Target
// and the sort keys as ctl_Editor / TextBox alternately; directions as check boxes and option
// buttons alternately.
Ref<FakeDialog> fullDialog() {
  auto d = make<FakeDialog>();
  d->txt_Locked = ctl<TextBox>("L");
  d->txt_Name = ctl<TextBox>("N");
  d->txt_Description = ctl<RichTextBox>("D");
  d->txt_Base = ctl<RichTextBox>("B");
  d->txt_Target = ctl<ctl_Editor>("T");
  // Arrays of pointers to the dialog's members, so the assignments in the loop land in the dialog
  // itself. Index 0 is sort position 1, whose control is an editor with the text "S1" and whose
  // direction is a check box; index 1 is a text box with an option button.
  ObjectRef* sorts[] = {&d->txt_Sort1, &d->txt_Sort2, &d->txt_Sort3, &d->txt_Sort4, &d->txt_Sort5};
  ObjectRef* dirs[] = {&d->opt_Sortasc1, &d->opt_Sortasc2, &d->opt_Sortasc3, &d->opt_Sortasc4, &d->opt_Sortasc5};
  for (int i = 0; i < 5; ++i) {
    const std::string text = "S" + std::to_string(i + 1);
    *sorts[i] = i % 2 == 0 ? ObjectRef(ctl<ctl_Editor>(text)) : ObjectRef(ctl<TextBox>(text));
    *dirs[i] = i % 2 == 0 ? ObjectRef(make<CheckBox>()) : ObjectRef(make<OptionButton>());
  }
  return d;
}

// Reads by name, so one helper serves each kind of fake control.
std::string textOf(const ObjectRef& c, const char* property) { return dispatch::get(c, property).toString(); }

TEST(ReportDialog, LoadWritesEachValueThroughThePropertyOfItsControlsType) {
  auto r = reportWithSortKeys(3);  // directions True, False, True
  auto d = fullDialog();
  // The answer is False although the exchange succeeds, so the result cannot be used to tell
  // whether a dialog was filled.
  EXPECT_FALSE(r->DLGLOAD(Variant(ObjectRef(d))));
  EXPECT_EQ(textOf(d->txt_Locked, "TEXT"), "locked");
  // The TextBox was written through TEXT, so its TextRTF still holds the "L" it was made with. The
  // checks on txt_Description show the reverse for a RichTextBox.
  EXPECT_EQ(textOf(d->txt_Locked, "TextRTF"), "L");
  EXPECT_EQ(textOf(d->txt_Name, "TEXT"), "name");
  EXPECT_EQ(textOf(d->txt_Description, "TextRTF"), "description");
  EXPECT_EQ(textOf(d->txt_Description, "TEXT"), "D");
  EXPECT_EQ(textOf(d->txt_Base, "TextRTF"), "base");
  EXPECT_EQ(textOf(d->txt_Target, "TextRTF"), "target");
  // The report has three keys. Positions 4 and 5 must be cleared, or the dialog would go on
  // showing "S4" and "S5" from before.
  const char* sortWant[] = {"key1", "key2", "key3", "", ""};
  const ObjectRef sorts[] = {d->txt_Sort1, d->txt_Sort2, d->txt_Sort3, d->txt_Sort4, d->txt_Sort5};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(textOf(sorts[i], i % 2 == 0 ? "TextRTF" : "TEXT"), sortWant[i]) << "sort " << i + 1;
  // Check boxes get 1 or 0 (also past the end of the list), option buttons True or False.
  const Variant dirs[] = {dispatch::get(d->opt_Sortasc1, "VALUE"), dispatch::get(d->opt_Sortasc2, "VALUE"),
                          dispatch::get(d->opt_Sortasc3, "VALUE"), dispatch::get(d->opt_Sortasc4, "VALUE"),
                          dispatch::get(d->opt_Sortasc5, "VALUE")};
  // The types matter as well as the values: a check box must get an Integer and an option button a
  // Boolean. Directions True, False, True give 1, False, 1, and the two positions past the end
  // give False and 0.
  EXPECT_EQ(dirs[0].type(), VarType::Integer);
  EXPECT_EQ(dirs[0].toLong(), 1);
  EXPECT_EQ(dirs[1].type(), VarType::Boolean);
  EXPECT_FALSE(dirs[1].toBool());
  EXPECT_EQ(dirs[2].toLong(), 1);
  EXPECT_FALSE(dirs[3].toBool());
  EXPECT_EQ(dirs[4].toLong(), 0);
}

// A save overwrites the sort positions that the report already has. Controls beyond them are
// ignored, so a dialog cannot lengthen the two lists.
TEST(ReportDialog, SaveReadsTheControlsButNeverAddsSortPositions) {
  auto r = reportWithSortKeys(2);
  auto d = fullDialog();
  dispatch::let(d->opt_Sortasc1, "VALUE", Variant(int16_t{2}));  // third state: ascending
  dispatch::let(d->opt_Sortasc2, "VALUE", Variant(true));
  // This direction belongs to position 3, which a report with two keys does not have; the counts
  // below must stay at 2.
  dispatch::let(d->opt_Sortasc3, "VALUE", Variant(int16_t{1}));
  EXPECT_FALSE(r->DLGSAVE(Variant(ObjectRef(d))));
  EXPECT_EQ(r->LOCKED, "L");
  EXPECT_EQ(r->NAME, "N");
  EXPECT_EQ(r->DESCRIPTION, "D");
  EXPECT_EQ(r->BASE, "B");
  EXPECT_EQ(r->Target, "T");
  EXPECT_EQ(r->SORT()->count(), 2);
  EXPECT_EQ(r->SORT()->ITEM(1), "S1");
  EXPECT_EQ(r->SORT()->ITEM(2), "S2");
  EXPECT_EQ(r->SORTASCENDING()->count(), 2);
  EXPECT_TRUE(r->SORTASCENDING()->ITEM(1));
  EXPECT_TRUE(r->SORTASCENDING()->ITEM(2));

  // Check box states and the direction each must give: 0 descends, while 1 and 2 both ascend.
  const struct {
    Variant value;
    bool ascending;
  } checks[] = {{Variant(int16_t{1}), true}, {Variant(int16_t{0}), false}, {Variant(int16_t{2}), true}};
  for (const auto& k : checks) {
    dispatch::let(d->opt_Sortasc1, "VALUE", k.value);
    // The option button gets the opposite direction, so a save that mixed up the two positions, or
    // read one control for both, would fail.
    dispatch::let(d->opt_Sortasc2, "VALUE", Variant(!k.ascending));
    r->DLGSAVE(Variant(ObjectRef(d)), false);
    EXPECT_EQ(r->SORTASCENDING()->ITEM(1), k.ascending) << k.value.toLong();
    EXPECT_EQ(r->SORTASCENDING()->ITEM(2), !k.ascending) << k.value.toLong();
  }

  // A new report has empty lists, so five filled sort controls add nothing, while the plain texts
  // are still taken over.
  auto fresh = make<cls_Report>();
  fresh->DLGSAVE(Variant(ObjectRef(fullDialog())));
  EXPECT_EQ(fresh->NAME, "N");
  EXPECT_EQ(fresh->SORT()->count(), 0);
  EXPECT_EQ(fresh->SORTASCENDING()->count(), 0);
}

TEST(ReportDialog, MissingControlsOtherKindsAndNoDialogAreSkipped) {
  auto sparse = make<SparseDialog>();
  sparse->txt_Name = ctl<TextBox>("only name");
  sparse->txt_Sort1 = ctl<TextBox>("only key");
  auto r = reportWithSortKeys(1);
  // Asking this dialog for txt_Locked and the other missing names raises an unknown member error.
  // The exchange has to absorb it and go on to the next control, so that "only key" still arrives
  // after the gaps.
  EXPECT_FALSE(r->DLGSAVE(Variant(ObjectRef(sparse))));
  EXPECT_EQ(r->NAME, "only name");
  EXPECT_EQ(r->SORT()->ITEM(1), "only key");
  // A value whose control is missing keeps what it had; it is not emptied.
  EXPECT_EQ(r->LOCKED, "locked");
  r->NAME = "back";
  r->DLGLOAD(Variant(ObjectRef(sparse)));
  EXPECT_EQ(textOf(sparse->txt_Name, "TEXT"), "back");

  // A label named like a text control is left alone both ways.
  auto d = fullDialog();
  // The label is placed under names that the exchange does look up, so it is found and then passed
  // over because of its type name.
  d->txt_Name = ctl<Label>("label");
  d->opt_Sortasc1 = ctl<Label>("label");
  r->DLGLOAD(Variant(ObjectRef(d)));
  // NAME was set to "back" above. If the save read the label, NAME would become "label".
  r->DLGSAVE(Variant(ObjectRef(d)));
  EXPECT_EQ(textOf(d->txt_Name, "TEXT"), "label");
  EXPECT_EQ(textOf(d->txt_Name, "TextRTF"), "label");
  // VALUE is Empty from the start, and a load that treated the label as a check box would have put
  // a number there.
  EXPECT_TRUE(dispatch::get(d->opt_Sortasc1, "VALUE").isEmpty());
  EXPECT_EQ(r->NAME, "back");

  // Three ways of having no dialog: Empty, a value that is not an object, and a reference to
  // nothing. Both directions must return False without an error and leave the report alone.
  for (const Variant& none : {Variant(), Variant("text"), Variant(ObjectRef())}) {
    EXPECT_FALSE(r->DLGLOAD(none));
    EXPECT_FALSE(r->DLGSAVE(none));
  }
  EXPECT_EQ(r->NAME, "back");
  // Late bound, the dialog travels as a variant.
  Variant args[] = {Variant(ObjectRef(sparse))};
  // The same save by name must give the same answer, as a Boolean inside a variant.
  EXPECT_FALSE(dispatch::call(r, "DLGSAVE", CallKind::Method, args).toBool());
}

TEST(ReportDialog, EditHandsTheReportItselfToTheFormAndNeedsEntry) {
  auto r = make<cls_Report>();
  auto form = make<EditForm>();
  r->EDIT(form);
  EXPECT_EQ(form->shown, 1);
  // The address is compared: the form works on the report itself, which is why NAME shows the edit
  // without any save step.
  EXPECT_EQ(form->Entry.get(), r.get());
  EXPECT_EQ(r->NAME, "edited");

  auto bare = make<FormWithoutEntry>();
  try {
    r->EDIT(bare);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // Unlike the exchange, which passes over a missing control, EDIT lets the unknown member error
    // through to the caller.
    EXPECT_EQ(e.number(), err::NoMember);
  }
  EXPECT_EQ(bare->shown, 0);
}

class ReportRealForm : public ::testing::Test {
 protected:
  // The forms layer keeps state outside the test's own objects, so it is reset before and after; a
  // form left over from one test could otherwise reach the next.
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }
};

TEST_F(ReportRealForm, ExchangesWithTheFormsLayersControls) {
  auto r = reportWithSortKeys(2);  // directions True, False
  auto form = make<frmReportEdit>();
  forms::TestDriver d;
  bool loadedIntoControls = false;
  // The handler must be registered before show, because the modal show does not return until the
  // form is hidden; the load, the user's actions and the save all happen inside it.
  d.whenModal("frmReportEdit", [&](forms::Form& f) {
    r->DLGLOAD(Variant(f.self()));
    // The result is kept in a flag and checked after show returns. With directions True and False,
    // the check box must read 1 and the option button False, and the label must still have its
    // caption.
    loadedIntoControls = f.control<forms::TextBox>("txt_Name").Text() == "name" &&
                         f.control<forms::TextBox>("txt_Sort2").Text() == "key2" &&
                         f.control<forms::CheckBox>("opt_Sortasc1").Value() == 1 &&
                         !f.control<forms::OptionButton>("opt_Sortasc2").Value() &&
                         f.control<forms::Label>("txt_Description").Caption() == "label";
    forms::TestDriver::type("frmReportEdit.txt_Name", "d ");  // typed at the caret: the start
    // The two clicks turn the directions from True, False into False, True, so each position has
    // to be read back from its own control for the final checks to hold.
    forms::TestDriver::click("frmReportEdit.opt_Sortasc1");   // unchecks
    forms::TestDriver::click("frmReportEdit.opt_Sortasc2");   // selects
    r->DLGSAVE(Variant(f.self()));
    // Ends the modal show; without it the call below would not return.
    f.hide();
  });
  form->show(true);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(loadedIntoControls);
  // Typing at the start should give "d name". The checks ask just that the old text is still
  // contained and that something was added, so they do not depend on the exact caret position.
  EXPECT_NE(r->NAME.find("name"), std::string::npos);
  EXPECT_NE(r->NAME, "name");
  // The form has a label under this name, so the description must come through the save unchanged
  // and not become "label".
  EXPECT_EQ(r->DESCRIPTION, "description");
  EXPECT_FALSE(r->SORTASCENDING()->ITEM(1));
  EXPECT_TRUE(r->SORTASCENDING()->ITEM(2));
  form->unloadForm();
}

}  // namespace
}  // namespace zrv::stavik
