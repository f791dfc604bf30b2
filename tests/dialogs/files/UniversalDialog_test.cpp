// The universal dialog: the width rule, the build (names, tags, the kinds' controls and initial
// values, heights written back, columns, the shared group width, the window's size and place), a
// failing build step reported once naming its item, the answers of every kind with the required
// fields, abort and help, a failing read, two option items in one group, EXECUTE through the
// factory, and a picture of a dialog with every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Frame.h"
#include "dialogs/files/frm_DialogUniversal.h"
#include "platform/DateTime.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Helpers.h"

namespace zrv::gorvan::test {
namespace {

using stavik::cls_Collection;
using stavik::cls_DialogUniversal;
using stavik::cls_DialogUniversalGroup;

// Entries keep the order of the braces, which matters because drop-downs, lists and option items
// are preset and answered by position. Empty braces give an empty collection, not a null
// reference.
Ref<cls_Collection> entries(std::initializer_list<const char*> items) {
  auto c = make<cls_Collection>();
  for (const char* i : items) c->add(i);
  return c;
}

// The tests describe a dialog with a cls_DialogUniversal, hand it to the form, and then check the
// controls that were built or the answers written back into the description. Message boxes would
// block a run, so they are answered automatically and read afterwards through messages().
class UniversalDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    zrv::test::DialogUser::install();
    zrv::test::DialogUser::reset();
    // Every message box is read and confirmed as it comes up.
    zrv::test::DialogUser::answerMessages(stavik::ID_MessageSel_OK);
    // The failure hook is set through the class and not through one form, so it outlives the form
    // it was meant for. It is cleared before and after each test, else a hook left by one test
    // would break the builds of the next.
    frm_DialogUniversal::injectFailure(nullptr);
  }
  void TearDown() override {
    frm_DialogUniversal::injectFailure(nullptr);
    zrv::test::DialogUser::reset();
    DialogTest::TearDown();
  }
  // The texts of the message boxes shown since the test began.
  static std::vector<std::string> messages() {
    // The whole log is read again on every call, so an index such as messages()[2] counts from the
    // last DialogUser::reset() and not from the previous call. Boxes without a message block are
    // skipped.
    std::vector<std::string> out;
    for (const auto& s : zrv::test::DialogUser::shown())
      if (s.name == "frm_DialogMessage" && s.block) out.push_back(s.block->TEXT()->TEXT);
    return out;
  }
  // Builds the form without showing it, for tests that only look at the controls. The dialog has
  // to be set before loadForm(), because loading is what turns its groups and items into controls.
  static Ref<frm_DialogUniversal> built(const Ref<cls_DialogUniversal>& d) {
    auto f = make<frm_DialogUniversal>();
    f->setvDialog(d);
    f->loadForm();
    return f;
  }
  // Finds the value control of an item by its tag. The tag is the item's number, such as "3"; an
  // option button adds its part, such as "15/3". A missing control is recorded and then thrown,
  // since a reference cannot be null, and a control of another type than T makes the dynamic_cast
  // throw std::bad_cast.
  template <class T>
  static T& tagged(frm_DialogUniversal& f, const std::string& tag) {
    forms::Control* c = hFindByTag(f, tag);
    EXPECT_NE(c, nullptr) << "no control tagged " << tag;
    if (c == nullptr) throw std::runtime_error("no control tagged " + tag);
    return dynamic_cast<T&>(*c);
  }
  // Presses a button of the command bar as the user does.
  static void press(frm_DialogUniversal& f, const std::string& id) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items()) {
      if (i.ID != id) continue;
      // Bar items are measured in twips and the click is given in pixels, at 15 twips each. An
      // item at Left 300 with Width 900 is hit in its middle, (300 + 450) / 15 = 50 pixels from
      // the left edge of the bar.
      forms::TestDriver::clickAt(f.Name() + ".bar_Buttons", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      return;
    }
    // An unknown id is recorded as a failure but does not stop the test.
    ADD_FAILURE() << "no bar button " << id;
  }
};

TEST_F(UniversalDialog, ItemWidthRule) {
  struct Case {
    int32_t field, wanted, mode, width;
  };
  // AutoSnap widens to the next of half, three quarters or all of the field: in a field of 3000,
  // 1400 becomes 1500, 2000 becomes 2250 and 2400 becomes 3000. The steps include their own limit,
  // so 1500 and 2250 stay, and 3500 is cut to 3000. Half of 3001 is cut to the whole number 1500.
  // MinimumWidth may exceed the field, Exact takes the wanted width as it is, and the unknown mode
  // 7 gives 0.
  const Case cases[] = {
      {3000, 1400, stavik::ID_DialogItemSize_AutoSnap, 1500},     {3000, 2000, stavik::ID_DialogItemSize_AutoSnap, 2250},
      {3000, 2400, stavik::ID_DialogItemSize_AutoSnap, 3000},     {3000, 3500, stavik::ID_DialogItemSize_AutoSnap, 3000},
      {3000, 1500, stavik::ID_DialogItemSize_AutoSnap, 1500},     {3000, 2250, stavik::ID_DialogItemSize_AutoSnap, 2250},
      {3001, 1000, stavik::ID_DialogItemSize_AutoSnap, 1500},     {3000, 3500, stavik::ID_DialogItemSize_MinimumWidth, 3500},
      {3000, 10, stavik::ID_DialogItemSize_Exact, 10},            {3000, 10, stavik::ID_DialogItemSize_FullWidth, 3000},
      {3000, 2000, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hItemWidth(c.field, c.wanted, c.mode), c.width) << c.field << " " << c.wanted << " " << c.mode;
}

TEST_F(UniversalDialog, TheDesignRoundTripsWithEveryTemplate) {
  const forms::FormDescription read = forms::readFormDescription(frm_DialogUniversal::designText());
  const std::string written = forms::writeFormDescription(read);
  // The text written after one reading is compared with the text written after a second, not with
  // the design text itself. Differences in layout between the design and the writer therefore do
  // not matter, but a property lost or changed on the way back in does.
  EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written);
  std::vector<std::string> arrays;
  // Nodes with index 0 are the templates of the control arrays. The build copies them under higher
  // indexes, a group frame under its group number and an item's control under its item number.
  for (const forms::FormNode& n : read.root.children)
    if (n.index == 0) arrays.push_back(n.name);
  EXPECT_EQ(arrays, (std::vector<std::string>{"frm_Group", "dyn_DTPicker", "dyn_Checklist", "dyn_Listbox", "dyn_Dropdown",
                                              "dyn_Combo", "dyn_Seperator", "dyn_MultilineXY", "dyn_MultilineY",
                                              "dyn_Multiline"}));
  auto f = make<frm_DialogUniversal>();
  // Loaded without a dialog, so nothing is built and the templates are seen as designed. They must
  // stay invisible, or they would show up beside the copies made from them.
  f->loadForm();
  for (const std::string& a : arrays) EXPECT_FALSE(f->control<forms::Control>(a, 0).Visible()) << a;
  EXPECT_TRUE(f->control<forms::TextBox>("dyn_MultilineY", 0).MultiLine());
  EXPECT_EQ(f->control<forms::ComboBox>("dyn_Dropdown", 0).Style(), forms::vbComboDropdownList);
  EXPECT_TRUE(f->control<forms::ListView>("dyn_Checklist", 0).Checkboxes());
}

TEST_F(UniversalDialog, CaptionPartsAndCheckEntries) {
  // Parts are trimmed, and empty ones and repeats are dropped without regard to case; the first
  // spelling wins. So " Rot " is kept as "Rot", while "rot", the gap between the two bars and the
  // last "farbe" disappear.
  EXPECT_EQ(hUniversalParts("Farbe| Rot |rot||Blau |farbe"), (std::vector<std::string>{"Farbe", "Rot", "Blau"}));
  EXPECT_EQ(hUniversalParts(""), std::vector<std::string>{});
  // Only the first # divides text from tag, so "Rot#R#x" keeps the second one inside the tag
  // "R#x". An entry without # uses its text as the tag too.
  const UniversalCheckEntry a = hUniversalCheckEntry("Rot#R#x");
  EXPECT_EQ(a.text, "Rot");
  EXPECT_EQ(a.tag, "R#x");
  const UniversalCheckEntry b = hUniversalCheckEntry("Gr\xFCn");
  EXPECT_EQ(b.text, "Gr\xFCn");
  EXPECT_EQ(b.tag, "Gr\xFCn");
}

TEST_F(UniversalDialog, BuildNamesTagsAndInitialValues) {
  auto d = make<cls_DialogUniversal>();
  d->TITLE = "Adresse";
  // The items below are numbered 1 to 16 in the order they are created, and the label and the
  // separator take a number as well. Tags, control names and array indexes in the checks follow
  // from that, so an item inserted in the middle shifts all the later ones.
  Ref<cls_DialogUniversalGroup> g = d->GROUPS()->CREATE("a", "Anschrift|Address");
  g->CREATELABEL("hint", "Bitte ausf\xFCllen");
  g->CREATESEPERATOR("line");
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the letter e is one. The same split is needed wherever an e comes after such a character.
  g->CREATETEXT("Street", "Stra\xDF" "e", "Hauptweg 1", 150, "PASSWORDCHAR=*");
  g->CREATETEXTMULTILINE("Note", "Notiz", "x", 150, 10, 3);
  g->CREATETEXTMULTILINE("Plain", "Einfach", "", 150, 60, 1);
  // Made with the general CREATE, which passes no choice of scroll bars here. It must end up on
  // the same template as the item before it, which asks for value 1.
  g->CREATE("Bare", stavik::ID_DialogItem_TextMultiline, "Ohne", Variant(""), 150, 60);
  g->CREATEDROPDOWN("Color", "Farbe", entries({"Rot", "Blau"}), 1);
  // The content is replaced after creation to get an empty string where a position is expected.
  // The build has to read that as position 0, which shows "Rot".
  g->CREATEDROPDOWN("Color2", "Farbe", entries({"Rot", "Blau"}), 0)->CONTENT = Variant("");
  g->CREATELISTBOX("Size", "Gr\xF6\xDF" "e", entries({"S", "M"}), 7);
  // The entries to check are compared with the tags and not with the texts, ignoring case: "b"
  // finds "Blau#B". The third entry has no tag of its own, so its text is what has to be given.
  g->CREATECHECKLIST("Pick", "Auswahl", entries({"Rot#R", "Blau#B", "Gr\xFCn"}), entries({"b", "Gr\xFCn"}));
  // " Rot " and "rot" fall together into one entry, so two are left. Position 1 counts in the
  // cleaned list and means "Blau"; in the list as passed in it would be "rot".
  g->CREATEDROPDOWN("Trim", "Liste", entries({" Rot ", "rot", "Blau"}), 1);
  g->CREATEBOOLEAN("Yes", "Ja?", true);
  g->CREATEBOOLEAN("No", "Nein?", false);
  g->CREATECHECKBOX("Tick", "Haken", true);
  g->CREATEOPTIONBUTTON("Sex", "Geschlecht", entries({"weiblich", "m\xE4nnlich"}), 2);
  g->CREATE("When", stavik::ID_DialogItem_Date, "Datum", Variant(zrv::test::dateOf(2024, 2, 29)));
  auto f = built(d);
  // The streamed text is only evaluated when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(messages().empty()) << messages().front();

  EXPECT_EQ(f->Caption(), "Adresse");
  // Item 3 of group 1: the base name, its caption label, the number as its tag.
  auto& street = f->control<forms::TextBox>("g1c3_Street");
  EXPECT_EQ(street.Tag(), "3");
  EXPECT_EQ(street.Text(), "Hauptweg 1");
  EXPECT_EQ(street.PasswordChar(), "*");
  auto& caption = f->control<forms::Label>("Caption_g1c3_Street");
  // The caption has a tag of its own form, so that a search for "3" can only find the text box and
  // not the label beside it.
  EXPECT_EQ(caption.Tag(), "caption_3");
  EXPECT_EQ(caption.Caption(), "Stra\xDF" "e");
  // Comparing addresses shows that the name and the tag lead to one and the same control, not
  // merely to two that look alike. For a label item the caption is the control to look for.
  EXPECT_EQ(&tagged<forms::Label>(*f, "caption_1"), &f->control<forms::Label>("Caption_g1c1_hint"));
  // The separator has no tag, spans the frame less six pixels and counts as an item.
  forms::Control& line = f->control<forms::Control>("dyn_Seperator", 2);
  EXPECT_TRUE(line.Tag().empty());
  EXPECT_FLOAT_EQ(line.Width(), f->frm_Group(1).Width() - 90);
  EXPECT_EQ(f->findControl("Caption_g1c2_line"), nullptr);

  // Heights below one row are raised and written back; scroll bars pick the template.
  EXPECT_EQ(d->ITEM("a", "Note")->Height, 21);
  EXPECT_EQ(&tagged<forms::TextBox>(*f, "4"), &f->control<forms::TextBox>("dyn_MultilineXY", 4));
  EXPECT_EQ(&tagged<forms::TextBox>(*f, "5"), &f->control<forms::TextBox>("dyn_Multiline", 5));
  EXPECT_EQ(&tagged<forms::TextBox>(*f, "6"), &f->control<forms::TextBox>("dyn_Multiline", 6));
  EXPECT_EQ(tagged<forms::TextBox>(*f, "4").ScrollBars(), 3);
  // The height of 10 asked for was raised to 21 pixels, and 21 * 15 = 315 twips. The description
  // holds pixels while the control holds twips.
  EXPECT_EQ(tagged<forms::TextBox>(*f, "4").Height(), 315);

  // Lists: positions from 0, an empty one as 0, one outside the entries silently none.
  EXPECT_EQ(tagged<forms::ComboBox>(*f, "7").Text(), "Blau");
  EXPECT_EQ(tagged<forms::ComboBox>(*f, "8").Text(), "Rot");
  EXPECT_EQ(tagged<forms::ListBox>(*f, "9").ListIndex(), -1);
  auto& pick = tagged<forms::ListView>(*f, "10");
  ASSERT_EQ(pick.ListItemsObject()->Count(), 3);
  const char* texts[] = {"Rot", "Blau", "Gr\xFCn"};
  const char* tags[] = {"R", "B", "Gr\xFCn"};
  const bool checked[] = {false, true, true};
  // List items count from 1 and the arrays of expected values from 0, hence r - 1.
  for (int32_t r = 1; r <= 3; ++r) {
    const Ref<forms::ListItem> row = pick.ListItemsObject()->Item(Variant(r));
    EXPECT_EQ(row->Text(), texts[r - 1]);
    EXPECT_EQ(row->Tag().toString(), tags[r - 1]);
    EXPECT_EQ(row->Checked(), checked[r - 1]) << texts[r - 1];
  }
  auto& trimmed = tagged<forms::ComboBox>(*f, "11");
  EXPECT_EQ(trimmed.ListCount(), 2);
  EXPECT_EQ(trimmed.Text(), "Blau");
  EXPECT_EQ(tagged<forms::ComboBox>(*f, "12").Text(), "Ja");
  EXPECT_EQ(tagged<forms::ComboBox>(*f, "13").Text(), "Nein");
  EXPECT_EQ(tagged<forms::CheckBox>(*f, "14").Value(), 1);
  // The option item checks its second entry, the button named with part 3.
  auto& male = f->control<forms::OptionButton>("g1c15_Sex_3");
  EXPECT_EQ(male.Tag(), "15/3");
  EXPECT_TRUE(male.Value());
  EXPECT_FALSE(f->control<forms::OptionButton>("g1c15_Sex_2").Value());
  EXPECT_EQ(datetime::toParts(tagged<forms::DTPicker>(*f, "16").Value().toDate()).day, 29);
}

TEST_F(UniversalDialog, ColumnsGroupWidthAndWindowSize) {
  // No groups: the bar, the status strip and the margins.
  auto empty = built(make<cls_DialogUniversal>());
  // The border is measured as outer size less inner size, so the expected sizes hold whatever
  // frame and title bar the system draws.
  const float borderX = empty->Width() - empty->ScaleWidth(), borderY = empty->Height() - empty->ScaleHeight();
  EXPECT_FLOAT_EQ(empty->Width(), empty->bar_Buttons().Width() + borderX + 150);
  EXPECT_FLOAT_EQ(empty->Height(), empty->bar_Status().Height() + borderY + 150);
  EXPECT_TRUE(messages().empty());

  struct Case {
    int32_t perColumn;
    std::vector<int> columnOfGroup;
  };
  // With two groups per column the column is (g - 1) / 2, so group 5 stands alone in the third.
  // Zero and negative values mean no limit, and everything goes into one column.
  const Case cases[] = {{2, {0, 0, 1, 1, 2}}, {0, {0, 0, 0, 0, 0}}, {-1, {0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perColumn);
    auto d = make<cls_DialogUniversal>();
    d->GROUPSPERCOL = c.perColumn;
    for (int g = 1; g <= 5; ++g) {
      // Only group 3 asks for a minimum width of 6000; the others pass -1. The text fields want
      // different widths, from 40 to 200, and still have to come out equal, because the width is
      // settled for the whole dialog and not group by group.
      auto group = d->GROUPS()->CREATE("g" + std::to_string(g), "Gruppe " + std::to_string(g), "", false,
                                       g == 3 ? 6000 : -1);
      group->CREATETEXT("t", "Feld", "", g * 40);
    }
    auto f = built(d);
    std::vector<float> lefts;
    for (int16_t g = 1; g <= 5; ++g) {
      EXPECT_FLOAT_EQ(f->frm_Group(g).Width(), 6000) << "every group takes the widest minimum";
      lefts.push_back(f->frm_Group(g).Left());
    }
    // Columns start at 75 and are one group width plus a gap of 150 apart: 75, then 6225, then
    // 12375.
    for (int g = 0; g < 5; ++g)
      EXPECT_FLOAT_EQ(lefts[static_cast<size_t>(g)], 75 + c.columnOfGroup[static_cast<size_t>(g)] * (6000 + 150));
    // Every full-width field has the field width, whatever its group.
    const float field = f->control<forms::TextBox>("g1c1_t").Width();
    for (int g = 2; g <= 5; ++g) EXPECT_FLOAT_EQ(f->control<forms::TextBox>("g" + std::to_string(g) + "c1_t").Width(), field);
    // A new column starts at the top again.
    if (c.perColumn == 2) EXPECT_FLOAT_EQ(f->frm_Group(3).Top(), 75);
    float right = 0;
    for (int16_t g = 1; g <= 5; ++g) right = std::max(right, f->frm_Group(g).Left() + f->frm_Group(g).Width());
    // The bar takes its width beside the groups, so it is added to the right edge of the last
    // column. With three columns that edge is 12375 + 6000 = 18375, with one it is 6075.
    EXPECT_FLOAT_EQ(f->Width(), f->bar_Buttons().Width() + (f->Width() - f->ScaleWidth()) + right + 150);
  }
}

TEST_F(UniversalDialog, PlacedOnTheFirstPaintOnly) {
  struct Case {
    int32_t mode;
    bool manual;
  };
  for (const Case c : {Case{stavik::ID_DialogUniPos_Manual, true}, Case{stavik::ID_DialogUniPos_CenterScreen, false}}) {
    SCOPED_TRACE(c.mode);
    auto d = make<cls_DialogUniversal>();
    d->POSITIONMODE = c.mode;
    // The coordinates are set in both cases. Centring has to ignore them, so a form that used them
    // anyway would be caught in the second case.
    d->POSITIONX = 1200;
    d->POSITIONY = 800;
    d->GROUPS()->CREATE("g", "G")->CREATETEXT("t", "Text");
    auto f = make<frm_DialogUniversal>();
    f->setvDialog(d);
    showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
      const Ref<forms::Screen> screen = forms::screenObject();
      if (c.manual) {
        // In whole pixels: 800 twips are 53 pixels and a third.
        EXPECT_NEAR(form.Left(), 1200, 15);
        EXPECT_NEAR(form.Top(), 800, 15);
      } else {
        EXPECT_NEAR(form.Left(), (screen->Width() - form.Width()) / 2, 15);
        EXPECT_NEAR(form.Top(), (screen->Height() - form.Height()) / 2, 15);
      }
      const float left = form.Left(), top = form.Top();
      // The move is 300 twips, exactly 20 pixels, so rounding to whole pixels cannot disturb the
      // exact comparison below. Refresh and pump then bring about the later paint that must leave
      // the form where it is.
      form.Move(left + 300, Variant(top + 300), Variant::missing(), Variant::missing());
      form.Refresh();
      pump();
      EXPECT_FLOAT_EQ(form.Left(), left + 300) << "a later paint does not move it back";
      form.command("DIALOG.ABORT();");
    });
  }
}

TEST_F(UniversalDialog, AFailingBuildStepIsReportedOnceNamingItsItem) {
  auto d = make<cls_DialogUniversal>();
  d->TITLE = "Kunde";
  auto g = d->GROUPS()->CREATE("g", "G");
  g->CREATETEXT("Name", "Name");
  g->CREATETEXT("City", "Ort", "Bonn");
  g->CREATETEXT("Zip", "PLZ");
  // The hook is asked with the item's name and the step's name, and answering true makes that step
  // fail. Here only the setting of City's text fails, and the items after it must still be built.
  frm_DialogUniversal::injectFailure(
      [](const std::string& item, const std::string& step) { return item == "City" && step == "Text"; });
  auto f = built(d);
  ASSERT_EQ(messages().size(), 1u);
  // rfind with position 0 tests whether the message begins with this text. The error text in the
  // middle is left open, and the check below looks for the closing sentence.
  EXPECT_EQ(messages()[0].rfind("Beim Aufbau des Dialogs Kunde ist ein Fehler im Element City aufgetreten: ", 0), 0u)
      << messages()[0];
  EXPECT_NE(messages()[0].find(". Dadurch kann es Probleme bei der Darstellung oder Eingabe kommen"), std::string::npos);
  // The failing field stays as far as it was set; the rest is built.
  EXPECT_NE(f->control<forms::TextBox>("g1c2_City").Text(), "Bonn");
  EXPECT_EQ(f->control<forms::TextBox>("g1c2_City").Tag(), "2");
  EXPECT_EQ(f->control<forms::TextBox>("g1c3_Zip").Tag(), "3");

  // Before any item: no element named. A drop-down position beyond its entries: one message.
  zrv::test::DialogUser::reset();
  // The answer is set again after the reset, as SetUp does, so that the boxes of the second build
  // are confirmed too.
  zrv::test::DialogUser::answerMessages(stavik::ID_MessageSel_OK);
  frm_DialogUniversal::injectFailure([](const std::string& item, const std::string& step) {
    return item.empty() && step == "Caption";
  });
  auto early = make<cls_DialogUniversal>();
  early->TITLE = "Fr\xFCh";
  // A drop-down position outside the entries is reported, whereas a list box with such a position
  // just selects nothing, as BuildNamesTagsAndInitialValues shows. The injected failure does not
  // end the build, so both messages come from this one form, in the order of the steps.
  early->GROUPS()->CREATE("g", "G")->CREATEDROPDOWN("c", "Farbe", entries({"Rot"}), 4);
  built(early);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].rfind("Beim Aufbau des Dialogs Fr\xFCh ist ein Fehler aufgetreten: ", 0), 0u) << messages()[0];
  EXPECT_EQ(messages()[1].rfind("Beim Aufbau des Dialogs Fr\xFCh ist ein Fehler im Element c aufgetreten: ", 0), 0u)
      << messages()[1];
}

// The answers of each kind after OK, with what the user did first.
TEST_F(UniversalDialog, AnswersOfEveryKind) {
  auto d = make<cls_DialogUniversal>();
  auto g = d->GROUPS()->CREATE("g", "G");
  g->CREATELABEL("l", "Hinweis");
  g->CREATETEXT("t", "Text", " ");
  g->CREATELONG("long", "Lang");
  g->CREATEDOUBLE("dbl", "Zahl");
  g->CREATELONG("neg", "Negativ");
  g->CREATELONG("none", "Keine");
  g->CREATEBOOLEAN("b1", "Nein", true);
  g->CREATEBOOLEAN("b2", "Getippt", true);
  g->CREATECHECKBOX("c", "Haken", false);
  g->CREATEOPTIONBUTTON("o", "Wahl", entries({"a", "b", "c"}), 0);
  g->CREATEDROPDOWN("dd", "Liste", entries({"Rot", "Blau"}), 1);
  g->CREATECOMBOLIST("cl", "Kombi", entries({"x", "y"}), "");
  g->CREATELISTBOX("lb", "Box", entries({"S", "M", "L"}), 0);
  g->CREATECHECKLIST("ck", "Farben", entries({"Rot#R", "Gr\xFCn#G", "Blau"}), entries({}));
  g->CREATE("when", stavik::ID_DialogItem_Date, "Datum", Variant(zrv::test::dateOf(2024, 5, 1)));
  // Kept to show later that OK leaves the label's content as it was.
  const Variant labelBefore = d->CONTENT("g", "l");
  auto f = make<frm_DialogUniversal>();
  f->setvDialog(d);
  showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
    // The same "12,75" gives 12 in a whole-number item and 12.75 in a decimal one, and a point is
    // accepted like a comma. Whole numbers are cut towards zero, so "-7.9" becomes -7 and not -8.
    // Text that is no number, such as "abc", gives 0.
    tagged<forms::TextBox>(form, "3").setText("12,75");
    tagged<forms::TextBox>(form, "4").setText("12,75");
    tagged<forms::TextBox>(form, "5").setText("-7.9");
    tagged<forms::TextBox>(form, "6").setText("abc");
    // The two yes/no items start as true and must both answer false: the first because entry 1 is
    // "Nein", the second because "Jein" is not "Ja".
    tagged<forms::ComboBox>(form, "7").setListIndex(1);
    tagged<forms::ComboBox>(form, "8").setText("Jein");
    // A check box has a third state, 2, and the answer keeps it as a number instead of turning it
    // into true or false.
    tagged<forms::CheckBox>(form, "9").setValue(2);
    // Part 4 is the third entry, since part 1 is the caption, so the answer is 3. List boxes and
    // drop-downs count from 0: index 2 set below is also the third entry, but its answer is 2.
    tagged<forms::OptionButton>(form, "10/4").setValue(true);
    tagged<forms::ComboBox>(form, "12").setText("typed");
    tagged<forms::ListBox>(form, "13").setListIndex(2);
    auto& ck = tagged<forms::ListView>(form, "14");
    // Rows 1 and 3 are checked. The answer joins their tags in row order with a bar, which gives
    // "R|Blau", the last entry lending its text as the tag.
    ck.ListItemsObject()->Item(Variant(int32_t{1}))->setChecked(true);
    ck.ListItemsObject()->Item(Variant(int32_t{3}))->setChecked(true);
    press(form, "OK");
  });
  EXPECT_TRUE(f->vOK);
  EXPECT_TRUE(messages().empty());
  struct Expect {
    const char* name;
    Variant value;
  };
  const Expect expected[] = {
      {"t", Variant(" ")},         {"long", Variant(12.0)},       {"dbl", Variant(12.75)},
      {"neg", Variant(-7.0)},      {"none", Variant(0.0)},        {"b1", Variant(false)},
      {"b2", Variant(false)},      {"c", Variant(int32_t{2})},    {"o", Variant(int32_t{3})},
      {"dd", Variant(int16_t{1})}, {"cl", Variant("typed")},      {"lb", Variant(int16_t{2})},
      {"ck", Variant("R|Blau")},
  };
  for (const Expect& e : expected) {
    const Variant got = d->CONTENT("g", e.name);
    // The type is compared as well as the text, because the text alone may not tell a whole number
    // from a decimal one. The number items answer with a double even when they hold whole numbers.
    EXPECT_EQ(got.type(), e.value.type()) << e.name;
    EXPECT_EQ(got.toString(), e.value.toString()) << e.name;
  }
  EXPECT_EQ(d->CONTENT("g", "l").type(), labelBefore.type()) << "a label has no answer";
  EXPECT_EQ(datetime::toParts(d->CONTENT("g", "when").toDate()).month, 5);
}

TEST_F(UniversalDialog, RequiredFieldsAbortAndHelp) {
  auto d = make<cls_DialogUniversal>();
  auto g = d->GROUPS()->CREATE("g", "G");
  g->CREATETEXT("a", "Eins", "schon", 150, "MUSTFILL=TRUE");
  g->CREATETEXT("first", "Vorname|First name", "", 150, "MUSTFILL=TRUE");
  // A required number holding 0 counts as filled: no message ever names "Zahl", and the second
  // stop is already at the option item after it.
  g->CREATELONG("n", "Zahl", 0, 150, "MUSTFILL=TRUE");
  g->CREATEOPTIONBUTTON("o", "Wahl|x", entries({"a", "b"}), 0, "MUSTFILL=TRUE");
  g->CREATETEXT("last", "Nachname", "", 150, "MUSTFILL=TRUE");
  auto f = make<frm_DialogUniversal>();
  f->setvDialog(d);
  std::vector<std::string> said;
  showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
    // Written in lower case here and in capitals below; both have to be understood. The check
    // stops at the first gap, so each OK brings one message, and it names the first part of the
    // caption, "Vorname" from "Vorname|First name".
    form.command("dialog.ok();");  // the first empty field, in item order
    // A failed ASSERT leaves only this lambda, not the whole test.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Sie m\xFCssen das Feld 'Vorname' ausf\xFCllen!");
    EXPECT_EQ(form.ActiveControl(), tagged<forms::TextBox>(form, "2").self()) << "the focus goes to the field";
    EXPECT_EQ(d->CONTENT("g", "a").toString(), "schon") << "items before it are written";
    tagged<forms::TextBox>(form, "2").setText("Eva");
    form.command("DIALOG.OK();");  // the option item: nothing chosen
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "Sie m\xFCssen das Feld 'Wahl' ausf\xFCllen!");
    tagged<forms::OptionButton>(form, "4/2").setValue(true);
    form.command("DIALOG.OK();");
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[2], "Sie m\xFCssen das Feld 'Nachname' ausf\xFCllen!");
    EXPECT_FALSE(form.vOK);
    form.command("DIALOG.HELP();");
    ASSERT_EQ(messages().size(), 4u);
    EXPECT_EQ(messages()[3], "F\xFCr diesen Dialog gibt es keinen Hilfetext");
    EXPECT_TRUE(form.loaded());
    // An unknown command must neither close the form nor disturb it.
    form.command("DIALOG.SOMETHING();");
    EXPECT_TRUE(form.loaded());
    press(form, "ABORT");
  });
  EXPECT_FALSE(f->vOK);
  EXPECT_EQ(d->CONTENT("g", "first").toString(), "Eva") << "answers written before the stop stay";
  // Part 2 was chosen, the first entry, hence the answer 1. It was written by the third OK, which
  // got past this item before it stopped at "Nachname".
  EXPECT_EQ(d->CONTENT("g", "o").toLong(), 1);
  EXPECT_EQ(d->CONTENT("g", "last").toString(), "") << "abort writes nothing";

  // With a help text, the help note shows it.
  auto helped = make<cls_DialogUniversal>();
  helped->HELPTEXT = "So geht es.";
  auto h = make<frm_DialogUniversal>();
  h->setvDialog(helped);
  showModal<frm_DialogUniversal>(*h, [&](frm_DialogUniversal& form) {
    form.command("DIALOG.HELP();");
    form.command("DIALOG.OK();");
  });
  EXPECT_TRUE(h->vOK) << "no groups: OK closes at once";
  EXPECT_EQ(messages().back(), "So geht es.");
}

TEST_F(UniversalDialog, AFailingReadKeepsTheDialogOpenAndWritesNothingWrong) {
  auto d = make<cls_DialogUniversal>();
  d->TITLE = "Lesen";
  auto g = d->GROUPS()->CREATE("g", "G");
  g->CREATETEXT("a", "A", "eins");
  g->CREATETEXT("b", "B", "zwei");
  g->CREATETEXT("c", "C", "drei");
  auto f = make<frm_DialogUniversal>();
  f->setvDialog(d);
  showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
    tagged<forms::TextBox>(form, "1").setText("A!");
    tagged<forms::TextBox>(form, "2").setText("B!");
    tagged<forms::TextBox>(form, "3").setText("C!");
    // The first pass writes a, fails on b and ends there. vOK stays false and the form stays open,
    // so the user can try again.
    frm_DialogUniversal::injectFailure(
        [](const std::string& item, const std::string& step) { return item == "b" && step == "read"; });
    form.command("DIALOG.OK();");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Beim Verarbeiten der Eingaben des Dialogs Lesen ist ein Fehler im Element b aufgetreten: ", 0),
              0u)
        << messages()[0];
    EXPECT_TRUE(form.loaded());
    EXPECT_FALSE(form.vOK);
    frm_DialogUniversal::injectFailure(nullptr);
    // A value control that is gone ends the pass the same way.
    form.removeControl("g1c3_c");
    form.command("DIALOG.OK();");
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_TRUE(form.loaded());
    // Abort does not take back what earlier passes wrote, so a and b keep their new values in the
    // checks below.
    form.command("DIALOG.ABORT();");
  });
  EXPECT_EQ(d->CONTENT("g", "a").toString(), "A!");
  EXPECT_EQ(d->CONTENT("g", "b").toString(), "B!") << "the second pass read it";
  EXPECT_EQ(d->CONTENT("g", "c").toString(), "drei") << "never taken from another item";
  EXPECT_FALSE(f->vOK);
}

TEST_F(UniversalDialog, TwoOptionItemsInOneGroupKeepTwoAnswers) {
  auto d = make<cls_DialogUniversal>();
  auto g = d->GROUPS()->CREATE("g", "G");
  // Both items sit in the same group frame, so being in one frame must not make their buttons
  // exclude each other; only buttons of the same item may do that. They start with different
  // answers, 1 and 2, to make a mix-up visible.
  g->CREATEOPTIONBUTTON("x", "Erste", entries({"a", "b"}), 1);
  g->CREATEOPTIONBUTTON("y", "Zweite", entries({"c", "d"}), 2);
  auto f = make<frm_DialogUniversal>();
  f->setvDialog(d);
  showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
    EXPECT_TRUE(tagged<forms::OptionButton>(form, "1/2").Value());
    EXPECT_TRUE(tagged<forms::OptionButton>(form, "2/3").Value());
    // The user's click on the first item's second entry leaves the other item alone.
    forms::TestDriver::click(form.Name() + ".g1c1_x_3");
    EXPECT_TRUE(tagged<forms::OptionButton>(form, "1/3").Value());
    EXPECT_FALSE(tagged<forms::OptionButton>(form, "1/2").Value());
    EXPECT_TRUE(tagged<forms::OptionButton>(form, "2/3").Value());
    form.command("DIALOG.OK();");
  });
  EXPECT_EQ(d->CONTENT("g", "x").toLong(), 2);
  EXPECT_EQ(d->CONTENT("g", "y").toLong(), 2);
}

TEST_F(UniversalDialog, ExecuteShowsTheFormModallyAndAnswersWhatTheUserDid) {
  struct Case {
    const char* name;
    std::function<void(frm_DialogUniversal&)> user;
    bool result;
    // The content expected afterwards. Only the confirmed case takes over what was typed; abort
    // and closing the window both leave "start".
    const char* content;
  };
  const Case cases[] = {
      {"confirmed",
       [](frm_DialogUniversal& f) {
         dynamic_cast<forms::TextBox&>(*hFindByTag(f, "1")).setText("typed");
         f.command("DIALOG.OK();");
       },
       true, "typed"},
      {"aborted",
       [](frm_DialogUniversal& f) {
         dynamic_cast<forms::TextBox&>(*hFindByTag(f, "1")).setText("half");
         f.command("DIALOG.ABORT();");
       },
       false, "start"},
      {"closed", [](frm_DialogUniversal& f) { f.unloadForm(forms::vbFormControlMenu); }, false, "start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = make<cls_DialogUniversal>();
    dialog->GROUPS()->CREATE("g", "G")->CREATETEXT("n", "Name", "start", 150, "MUSTFILL=TRUE");
    forms::TestDriver d;
    bool modal = false;
    // The callback has to be registered before EXECUTE, which does not return until the dialog is
    // closed. Since modal starts as false, the check at the end also fails if the callback never
    // ran.
    d.whenModal("frm_DialogUniversal", [&](forms::Form& form) {
      modal = form.shownModally();
      c.user(dynamic_cast<frm_DialogUniversal&>(form));
    });
    EXPECT_EQ(dialog->EXECUTE(), c.result);
    d.run(50);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(modal);
    EXPECT_EQ(dialog->CONTENT("g", "n").toString(), c.content);
  }
}

TEST_F(UniversalDialog, PictureOfEveryKind) {
  auto d = make<cls_DialogUniversal>();
  d->TITLE = "Neuer Kunde";
  // Puts the first two groups in one column and the third in a second, so the picture shows both
  // the stacking and the side-by-side layout.
  d->GROUPSPERCOL = 2;
  auto a = d->GROUPS()->CREATE("a", "Person", "Ico\\20\\Computer\\Signs\\OK.ico");
  a->CREATELABEL("l", "Bitte vollst\xE4ndig ausf\xFCllen");
  a->CREATETEXT("name", "Name", "Eva Muster");
  a->CREATELONG("age", "Alter", 42);
  a->CREATEDOUBLE("size", "Gr\xF6\xDF" "e", 1.72);
  a->CREATEBOOLEAN("member", "Mitglied", true);
  a->CREATE("born", stavik::ID_DialogItem_Date, "Geboren", Variant(zrv::test::dateOf(1982, 4, 12)));
  auto b = d->GROUPS()->CREATE("b", "Vorlieben", "", true);
  b->CREATECHECKBOX("news", "Rundbrief", true);
  // Position 3 is "E-Mail", because option items count from 1, while position 1 of the drop-down
  // below is "Blau", because lists count from 0.
  b->CREATEOPTIONBUTTON("contact", "Kontakt", entries({"Telefon", "Brief", "E-Mail"}), 3);
  b->CREATESEPERATOR("sep");
  b->CREATEDROPDOWN("color", "Farbe", entries({"Rot", "Blau"}), 1);
  b->CREATECOMBOLIST("city", "Ort", entries({"Bonn", "K\xF6ln"}), "Bonn");
  auto c = d->GROUPS()->CREATE("c", "Weiteres");
  c->CREATELISTBOX("sizes", "Gr\xF6\xDF" "e", entries({"S", "M", "L"}), 1, 150, 60);
  c->CREATECHECKLIST("tags", "Themen", entries({"Sport#s", "Musik#m", "Reisen#r"}), entries({"m"}), 150, 60);
  c->CREATETEXTMULTILINE("note", "Notiz", "Eine Zeile\r\nund noch eine", 150, 60, 2);
  auto f = make<frm_DialogUniversal>();
  f->setvDialog(d);
  showModal<frm_DialogUniversal>(*f, [&](frm_DialogUniversal& form) {
    picture(form, "universal-dialog.png");
    // The form has to be closed here, as the modal call would otherwise not come back.
    form.command("DIALOG.ABORT();");
  });
  EXPECT_TRUE(messages().empty()) << messages().front();
}

}  // namespace
}  // namespace zrv::gorvan::test
