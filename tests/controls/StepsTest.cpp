// The category side bar on a wizard form: slots of shown, hidden and separator entries, the
// current category's clamping and its events, stepping, presses by the buttons' tags, the page
// array and the title control, and its design in the property bag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/text/ctl_Steps.h"
#include "controls/text/pag_Steps.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

// The category editor as the page uses it: the entry in vButton, a modal Show, vOK. What the
// "user" does in it is set by the test.
class ScriptedCategoryEditor : public Object {
  ZRV_OBJECT(ScriptedCategoryEditor)
 public:
  // The page creates the editor by class name, so a test never holds the instance. A static
  // function shared by all instances is how it sets the answer. It outlives the test and has to be
  // reset in TearDown.
  static std::function<bool(stavik::cls_CmdBarButton&)>& user() {
    static std::function<bool(stavik::cls_CmdBarButton&)> f;
    return f;
  }
  ObjectRef vButton() const { return button_; }
  void setvButton(const ObjectRef& v) { button_ = v; }
  bool vOK() const { return ok_; }
  // Returns at once instead of waiting for input. The result is worked out afresh on every call:
  // false without an entry, with an entry of another type, or with no script set. The script is
  // tested before it is called because calling an empty std::function throws. It may change the
  // entry and still return false, which acts as Cancel.
  void Show(const Variant& /*Modal*/) {
    auto* b = dynamic_cast<stavik::cls_CmdBarButton*>(button_.get());
    ok_ = b != nullptr && user() && user()(*b);
  }

 private:
  ObjectRef button_;
  bool ok_ = false;
};

// The members are registered under the names the page uses for late-bound calls. vOK has no
// setter, so the result can come only from Show.
ZRV_CLASS(ScriptedCategoryEditor, "ZRV_KavrinTest", ClassKind::Creatable, "") {
  c.propSet("vButton", &ScriptedCategoryEditor::vButton, &ScriptedCategoryEditor::setvButton);
  c.get("vOK", &ScriptedCategoryEditor::vOK);
  c.method("Show", &ScriptedCategoryEditor::Show, {"Modal"});
}

namespace {

// A wizard form: the side bar, three pages and a title control; the pages start at 2000, 200.
constexpr const char* kStepsWizard = R"(ZRVFORM 1
Begin Form frmSteps
  Width = 9000
  Height = 6000
  Begin ZRV_Kavrin.ctl_Steps cat_Folder
    Left = 0
    Top = 0
    Width = 1500
    Height = 5000
  End
  Begin ZRV_Kavrin.ctl_Title bar_CatTitle
    Left = 1600
    Top = 0
    Width = 6000
    Height = 600
  End
  Begin Frame frm_Cat(1)
    Left = 2000
    Top = 800
    Width = 3000
    Height = 2000
  End
  Begin Frame frm_Cat(2)
    Left = 2000
    Top = 800
    Width = 3000
    Height = 2000
  End
  Begin Frame frm_Cat(3)
    Left = 2000
    Top = 800
    Width = 3000
    Height = 2000
  End
End
)";

// Has neither frm_Cat pages nor a title control, for the test that the bar works without them.
constexpr const char* kStepsBare = R"(ZRVFORM 1
Begin Form frmBare
  Width = 6000
  Height = 6000
  Begin ZRV_Kavrin.ctl_Steps cat_Folder
    Left = 0
    Top = 0
    Width = 1500
    Height = 5000
  End
End
)";

// 825 + 60 = 885 twips from the top of one slot to the top of the next.
constexpr double kSlot = 55 * 15 + 4 * 15;  // one button and its gap, in twips

// Fixture for one bar on one form. Tests fill the list first and then call CatUpdate; the buttons
// in pairs() are read after that.
class Steps : public ControlTest {
 protected:
  void open(const char* design) {
    form = make<forms::Form>(std::string(design));
    form->show();
    pump();
    // Connected after the form is shown, so events holds what the test itself causes.
    conn = bar().CatChanged.connect([this](int32_t v) { events.push_back(v); });
  }
  ctl_Steps& bar() { return form->control<ctl_Steps>("cat_Folder"); }
  // Pages count from 1 like the entries. The pointer is not checked, so this is for the wizard
  // form, not the bare one.
  forms::Control& page(int16_t i) { return *form->findControl("frm_Cat", i); }
  // Entries made with the list's CREATE: text, tool tip and icon.
  void fill(const std::vector<std::string>& texts) {
    // Keys are K1, K2 and so on. A separator gets an icon and a tool tip too, which lets a test
    // see that the bar does not use its text as a caption. The buttons are not rebuilt here.
    for (size_t i = 0; i < texts.size(); ++i)
      bar().Categories()->CREATE("K" + std::to_string(i + 1), texts[i], "Ico\\20\\Computer\\Signs\\Ok.ico",
                                 "Tip " + texts[i]);
  }
  // Which button of each pair shows: "S" selected, "U" unselected, "-" neither, "x" not loaded.
  std::string looks() {
    // One letter for each entry, in list order. Index 0 is skipped: it belongs to no entry, and
    // even an empty list has it. Loaded is asked first because a hidden entry has no button whose
    // Visible could matter. Entries shown, hidden, separator and current give "Ux-S".
    std::string out;
    for (size_t i = 1; i < bar().pairs().size(); ++i) {
      const StepsPair& p = bar().pairs()[i];
      out += !p.Sel.Loaded ? 'x' : p.Sel.Visible ? 'S' : p.UnSel.Visible ? 'U' : '-';
    }
    return out;
  }
  std::vector<bool> shownPages() {
    std::vector<bool> out;
    for (int16_t i = 1; i <= 3; ++i) out.push_back(page(i).Visible());
    return out;
  }

  Ref<forms::Form> form;
  std::vector<int32_t> events;
  // Last member, so it is disconnected before events, which its handler fills, is destroyed.
  ScopedConnection conn;
};

TEST_F(Steps, HiddenEntriesTakeNoSlotSeparatorsKeepAnEmptyOne) {
  open(kStepsWizard);
  fill({"Eins", "Zwei", "-", "Vier"});
  // Hidden before the rebuild, so no button is ever loaded for entry 2.
  bar().Categories()->ITEM(Variant(2), true)->VISIBLE = false;
  bar().CatUpdate();
  bar().CatChange(4);
  // The rebuild before it had moved the current category from 0 to 1 without an event; only the
  // explicit change is recorded.
  EXPECT_EQ(events, std::vector<int32_t>{4});
  EXPECT_EQ(looks(), "Ux-S");
  const auto& pairs = bar().pairs();
  const double gap = 4 * 15;
  // The tops are 60, then 60 + 885 = 945 for the separator and 60 + 1770 = 1830 for entry 4. Entry
  // 2 adds nothing, so entry 4 sits in the third slot.
  EXPECT_EQ(pairs[1].UnSel.Top, gap);
  EXPECT_EQ(pairs[3].Sel.Top, gap + kSlot) << "the separator keeps the second slot";
  EXPECT_EQ(pairs[4].Sel.Top, gap + 2 * kSlot);
  EXPECT_EQ(pairs[4].Sel.Left, gap);
  EXPECT_EQ(pairs[4].Sel.Width, bar().ScaleWidth() - 2 * gap);
  EXPECT_EQ(pairs[4].Sel.Height, 55 * 15);
  // The tag holds the entry's number, not its slot. With a hidden entry the two differ, and a
  // press has to select by the number.
  EXPECT_EQ(pairs[4].Sel.Tag, "4");
  EXPECT_EQ(pairs[3].Sel.Face.Style.Text, "") << "a separator gets no caption";
  EXPECT_EQ(dispatch::get(bar().me(), "Align").toLong(), 3) << "the bar docks itself at the left";

  // A press on entry 1's button, any mouse button, makes it current by its tag.
  bar().UserControl_MouseDown(2, 0, 200, static_cast<float>(gap + 100));
  EXPECT_EQ(events, (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(looks(), "Sx-U");
  bar().UserControl_MouseDown(1, 0, 200, static_cast<float>(gap + 100));
  EXPECT_EQ(events.size(), 2u) << "a press on the current button raises nothing";
  // Height 1045 falls in the separator's slot, 945 to 1770.
  bar().UserControl_MouseDown(1, 0, 200, static_cast<float>(gap + kSlot + 100));
  EXPECT_EQ(events.size(), 2u) << "the separator's empty slot is no button";

  // The pointer over a button gives the whole control that entry's tool tip.
  bar().UserControl_MouseMove(0, 0, 200, static_cast<float>(gap + 2 * kSlot + 100));
  EXPECT_EQ(dispatch::get(bar().me(), "ToolTipText").toString(), "Tip Vier");

  // A second rebuild with the hidden entry in the middle completes.
  bar().CatUpdate();
  EXPECT_EQ(looks(), "Sx-U");
}

TEST_F(Steps, TheEventCarriesTheValueAskedForBeforeClamping) {
  open(kStepsWizard);
  fill({"Eins", "Zwei", "Drei"});
  bar().CatUpdate();
  EXPECT_EQ(bar().CatCurrent(), 1) << "the first arrangement clamps 0 to the first entry";
  // Four requests against three entries: 0 is raised to 1, 2 stays, 4 is lowered to 3, and -1 is
  // kept as it is because it means hidden. The last case leaves the bar hidden for the checks
  // after the loop.
  struct Case {
    int32_t asked, current;
    std::vector<bool> pages;
  } cases[] = {{0, 1, {true, false, false}}, {2, 2, {false, true, false}}, {4, 3, {false, false, true}},
               {-1, -1, {false, false, false}}};
  // Holds the current value before each request, so the handler can tell a value just set from one
  // that was there already.
  int32_t before = bar().CatCurrent();
  for (const Case& c : cases) {
    events.clear();
    bool lookedBefore = false;
    // A second handler beside the fixture's. It looks at the bar during the event, when CatCurrent
    // still has the value asked for: for 4 it reads 4, and 3 only after CatChange returns.
    // Declared after lookedBefore, it disconnects before that variable goes at the end of the
    // round.
    ScopedConnection seen = bar().CatChanged.connect([&](int32_t) {
      lookedBefore = bar().CatCurrent() == c.asked && before != c.asked;
    });
    bar().CatChange(c.asked);
    EXPECT_EQ(events, std::vector<int32_t>{c.asked}) << c.asked;
    EXPECT_TRUE(lookedBefore) << c.asked;
    EXPECT_EQ(bar().CatCurrent(), c.current) << c.asked;
    EXPECT_EQ(shownPages(), c.pages) << c.asked;
    before = bar().CatCurrent();
  }
  events.clear();
  bar().CatChange(-1);
  EXPECT_TRUE(events.empty()) << "the current value again raises nothing";
  EXPECT_EQ(looks(), "UUU") << "hidden: every pair unselected";
  // Entry 3 was the last one shown before hiding, so its tip is still the title.
  EXPECT_EQ(dispatch::get(form->findControl("bar_CatTitle")->self(), "TEXT").toString(), "Tip Drei")
      << "hiding leaves the title as it was";
}

TEST_F(Steps, SteppingFromHiddenAndAtTheEnds) {
  open(kStepsWizard);
  fill({"Eins", "Zwei", "Drei"});
  bar().CatUpdate();
  bar().CatHide();
  // From hidden, stepping forward enters at the first entry and stepping back, further down, at
  // the last.
  EXPECT_TRUE(bar().CatNext());
  EXPECT_EQ(bar().CatCurrent(), 1);
  EXPECT_FALSE(bar().CatPrevious()) << "nothing before the first";
  bar().CatHide();
  EXPECT_TRUE(bar().CatPrevious());
  EXPECT_EQ(bar().CatCurrent(), 3);
  // CatLast asks whether the current entry is the last one; it does not move there. The event list
  // below has nothing for it.
  EXPECT_TRUE(bar().CatLast());
  EXPECT_FALSE(bar().CatNext()) << "nothing after the last";
  EXPECT_TRUE(bar().CatPrevious());
  EXPECT_EQ(bar().CatCurrent(), 2);
  EXPECT_FALSE(bar().CatLast());
  // Two hides, two entries from hidden and one step back. The steps refused at either end raise
  // nothing.
  EXPECT_EQ(events, (std::vector<int32_t>{-1, 1, -1, 3, 2}));
  EXPECT_EQ(dispatch::get(form->findControl("bar_CatTitle")->self(), "TEXT").toString(), "Tip Zwei");
  EXPECT_EQ(dispatch::get(form->findControl("bar_CatTitle")->self(), "PICTUREICON").toString(),
            "Ico\\20\\Computer\\Signs\\Ok.ico");
}

TEST_F(Steps, AnEmptyListHasNoButtonsAndNowhereToStep) {
  open(kStepsWizard);
  bar().CatUpdate();
  // With no entries there is nothing to clamp to, so the current category stays 0 and not 1.
  // CatLast is true for the same reason: nothing follows.
  EXPECT_EQ(bar().CatCurrent(), 0);
  EXPECT_TRUE(bar().pairs().size() == 1u);
  EXPECT_FALSE(bar().CatNext());
  EXPECT_FALSE(bar().CatPrevious());
  EXPECT_TRUE(bar().CatLast());
  EXPECT_EQ(shownPages(), (std::vector<bool>{false, false, false}));
}

TEST_F(Steps, ThePlaceValuesMoveTheShownPage) {
  open(kStepsWizard);
  fill({"Eins", "Zwei"});
  bar().CatUpdate();
  // Setting the value is followed by CatShow, which applies it to the page already shown. The
  // other three values are still 0, and 0 leaves that edge or size of the page alone.
  bar().letCatLeft(2400);
  bar().CatShow();
  EXPECT_EQ(page(1).Left(), 2400);
  EXPECT_EQ(page(1).Top(), 800) << "only the left edge moves";
  EXPECT_EQ(page(1).Width(), 3000);
  bar().letCatTop(300);
  bar().letCatWidth(4500);
  bar().letCatHeight(1500);
  // No CatShow is needed here: stepping to page 2 applies all four values as the page is shown.
  bar().CatNext();
  EXPECT_EQ(page(2).Left(), 2400);
  EXPECT_EQ(page(2).Top(), 300);
  EXPECT_EQ(page(2).Width(), 4500);
  EXPECT_EQ(page(2).Height(), 1500);
  EXPECT_EQ(page(1).Left(), 2400) << "a hidden page keeps its place";
}

TEST_F(Steps, AFormWithoutPagesKeepsTheBarWorking) {
  open(kStepsBare);
  fill({"Eins", "Zwei"});
  bar().CatUpdate();
  EXPECT_TRUE(bar().CatNext());
  EXPECT_EQ(bar().CatCurrent(), 2);
  EXPECT_EQ(looks(), "US");
  // There is no check after this call; the test passes if showing without a page does not fail.
  bar().CatShow();
}

TEST_F(Steps, TheDesignRoundTripsAndCarriesTheFilledInIcons) {
  open(kStepsWizard);
  auto& list = *bar().Categories();
  list.CREATE("A", "Eins", "Ico\\20\\Computer\\Signs\\Ok.ico", "Tip");
  // Emptied to give the rebuild something to fill in. CREATE had been given just one icon, and the
  // filled-in value must then survive the write and the read.
  list.ITEM(Variant(1), true)->ICONALT.clear();
  list.CREATE("B", "-");
  // Differs from the default of 55, so reading 40 back proves that the value came from the bag.
  bar().letCatTabHeight(40);
  bar().CatUpdate();
  bar().CatChange(2);
  bar().letCatLeft(100);
  EXPECT_EQ(list.ITEM(Variant(1), true)->ICONALT, "Ico\\20\\Computer\\Signs\\Ok.ico") << "filled from ICON";

  forms::PropertyBagRef written = forms::PropertyBagRef::create();
  bar().UserControl_WriteProperties(written);
  // The text "(none)" is the default handed to ReadProperty, so getting it back means the key was
  // not written. The place values left at 0 must be written as well.
  for (const char* key : {"CatLeft", "CatTop", "CatWidth", "CatHeight", "CatTabHeight", "Categories", "CatCurrent"})
    EXPECT_NE(written.ReadProperty(key, Variant("(none)")).toString(), "(none)") << key;
  EXPECT_NE(written.ReadProperty("Categories").toString().find("Ok.ico"), std::string::npos);

  // The copy is on no form, so reading the design must work without pages or a title control
  // around it.
  auto copy = make<ctl_Steps>();
  copy->UserControl_ReadProperties(written);
  EXPECT_EQ(copy->CatTabHeight(), 40);
  EXPECT_EQ(copy->CatCurrent(), 2);
  EXPECT_EQ(copy->CatLeft(), 100);
  ASSERT_EQ(copy->Categories()->count(), 2);
  EXPECT_EQ(copy->Categories()->ITEM(Variant(1), true)->ICONALT, "Ico\\20\\Computer\\Signs\\Ok.ico");
  EXPECT_EQ(copy->Categories()->ITEM(Variant(2), true)->TEXT, "-");

  // Category 1 is not written; a design without the place keys leaves the page where it is.
  bar().CatChange(1);
  forms::PropertyBagRef again = forms::PropertyBagRef::create();
  bar().UserControl_WriteProperties(again);
  EXPECT_EQ(again.ReadProperty("CatCurrent", Variant("(none)")).toString(), "(none)");
  forms::PropertyBagRef bare = forms::PropertyBagRef::create();
  // Imitates a design with the categories alone: every other value has to come from its default.
  bare.WriteProperty("Categories", again.ReadProperty("Categories"));
  auto old = make<ctl_Steps>();
  old->UserControl_ReadProperties(bare);
  EXPECT_EQ(old->CatLeft(), 0);
  EXPECT_EQ(old->CatTop(), 0);
  EXPECT_EQ(old->CatWidth(), 0);
  EXPECT_EQ(old->CatHeight(), 0);
  EXPECT_EQ(old->CatTabHeight(), 55);
}

// Fixture for the property page with two bars on one form, so that a test can see one page work on
// both. The page pointer is valid from openPage until the host is released.
class StepsPage : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The class name is a setting shared by the whole program. It is swapped before any page opens
    // and must be put back in TearDown, or later tests would get the scripted editor.
    pag_Steps::editorClass() = "ZRV_KavrinTest.ScriptedCategoryEditor";
    form = make<forms::Form>(design({}));
    form->show();
    for (const char* name : {"catA", "catB"}) {
      auto& b = dynamic_cast<ctl_Steps&>(form->addControl("ZRV_Kavrin.ctl_Steps", name));
      b.setVisible(true);
    }
  }
  void TearDown() override {
    pag_Steps::editorClass() = "ZRV_Kavrin.frm_ControlsCat";
    // Clears the script, whose captures and answers must not reach the next test.
    ScriptedCategoryEditor::user() = nullptr;
    // The page host is released before the base class tears down the environment it runs in. After
    // this, page points to nothing usable.
    host = nullptr;
    ControlTest::TearDown();
  }
  void openPage() {
    // Both bars are handed over as selected together; page 0 is the one under test.
    host = forms::showPropertyPages({bar("catA").self(), bar("catB").self()});
    page = &dynamic_cast<pag_Steps&>(host->page(0));
  }
  ctl_Steps& bar(const char* name) { return form->control<ctl_Steps>(name); }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    auto items = page->listView().ListItemsObject();
    // Reads what the list view shows, not the page's working list, so a page that forgot to
    // refresh its view would fail.
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Text());
    return out;
  }
  int32_t selected() {
    ObjectRef s = page->listView().SelectedItem();
    // 0 stands for no selected row, which cannot clash with a real one because rows count from 1.
    return s ? dynamic_cast<forms::ListItem&>(*s).Index() : 0;
  }
  void select(int32_t i) { page->listView().setSelectedItem(page->listView().ListItemsObject()->Item(Variant(i))); }

  Ref<forms::Form> form;
  Ref<forms::PropertyPageHost> host;
  pag_Steps* page = nullptr;
};

// Starts with three entries on catA and none on catB. After the apply both must hold the same
// five, which shows that the page writes its whole list to each bar and does not merge.
TEST_F(StepsPage, EditsStayOnTheCopyUntilApplyReachesEverySelectedBar) {
  auto& a = bar("catA");
  a.Categories()->CREATE("DESKTOP:\\", "Desktop", "Ico\\20\\Computer\\Signs\\Ok.ico");
  a.Categories()->CREATE("", "Zwei");
  a.Categories()->CREATE("", "Drei");
  a.CatUpdate();
  openPage();
  EXPECT_EQ(inputsOverHeader(*host, *page), std::vector<std::string>{});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Desktop", "Zwei", "Drei"}));
  EXPECT_EQ(page->listView().ListItemsObject()->Item(Variant(1))->SubItems(1), "DESKTOP:\\") << "keys show";
  EXPECT_FALSE(page->Changed());

  // Moving row 2 down swaps "Zwei" and "Drei", and the selection goes along to row 3.
  select(2);
  page->downClicked();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Desktop", "Drei", "Zwei"}));
  EXPECT_EQ(selected(), 3) << "the moved entry stays selected";
  EXPECT_TRUE(page->Changed());

  // Changes the text and then cancels, so the check also covers an editor that touched its entry
  // before Cancel.
  ScriptedCategoryEditor::user() = [](stavik::cls_CmdBarButton& b) {
    b.TEXT = "Vier";
    return false;
  };
  page->addClicked();
  EXPECT_EQ(texts().size(), 3u) << "a cancelled editor adds nothing";
  ScriptedCategoryEditor::user() = [](stavik::cls_CmdBarButton& b) {
    b.TEXT = "Vier";
    return true;
  };
  page->addClicked();
  page->separatorClicked();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Desktop", "Drei", "Zwei", "Vier", "-"}));
  const auto sep = page->workingList()->ITEM(Variant(5), true);
  EXPECT_FALSE(sep->ENABLED) << "a separator is disabled";
  EXPECT_EQ(page->listView().ListItemsObject()->Item(Variant(5))->Icon().toLong(), 0) << "and has no icon";
  EXPECT_EQ(page->workingList()->ITEM(Variant(4), true)->ID(), "") << "added entries have no key";
  EXPECT_EQ(a.Categories()->count(), 3) << "the bars wait for the apply";

  // Up to here every edit is in the page's working list; this is the step that reaches the
  // controls.
  host->apply();
  for (const char* name : {"catA", "catB"}) {
    auto& b = bar(name);
    ASSERT_EQ(b.Categories()->count(), 5) << name;
    EXPECT_EQ(b.Categories()->ITEM(Variant(2), true)->TEXT, "Drei") << name;
    // Five entries and the unused index 0. Nobody calls CatUpdate on the bars here, so the apply
    // must have rebuilt them.
    EXPECT_EQ(b.pairs().size(), 6u) << name << ": rebuilt";
  }
}

TEST_F(StepsPage, TheRowButtonsSayWhenNoRowIsSelected) {
  openPage();
  EXPECT_TRUE(texts().empty());
  // The four handlers run through member pointers on an empty list, where no row can be selected.
  // Each round has its own driver expecting one message box, so a handler that stays silent fails
  // by itself and cannot use up another's answer.
  for (void (pag_Steps::*action)() : {&pag_Steps::upClicked, &pag_Steps::downClicked, &pag_Steps::editClicked,
                                      &pag_Steps::deleteClicked}) {
    forms::TestDriver d;
    d.answerMsgBox(1);
    (page->*action)();
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  EXPECT_FALSE(page->Changed());
}

TEST_F(StepsPage, TheLibrarysCategoryEditorEditsTheEntry) {
  // Replaces the scripted editor that SetUp installed, and does so before the page opens.
  pag_Steps::editorClass() = "ZRV_Kavrin.frm_ControlsCat";
  openPage();
  forms::TestDriver d;
  // The answer is registered before addClicked, because that call does not return until the modal
  // editor is closed. The click closes it with the new text in place.
  d.whenModal("frm_ControlsCat", [](forms::Form& editor) {
    editor.control<forms::ComboBox>("txt_Text").setText("Neu");
    forms::TestDriver::click(std::string(editor.Name()) + ".but_OK");
  });
  page->addClicked();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(texts(), std::vector<std::string>{"Neu"});
  select(1);
  // The text is changed before Cancel, so the unchanged list proves that the editor's input was
  // dropped and not merely that nothing was typed.
  d.whenModal("frm_ControlsCat", [](forms::Form& editor) {
    editor.control<forms::ComboBox>("txt_Text").setText("Anders");
    forms::TestDriver::click(std::string(editor.Name()) + ".but_Cancel");
  });
  page->editClicked();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(texts(), std::vector<std::string>{"Neu"}) << "a cancelled edit leaves the entry";
}

}  // namespace
}  // namespace zrv::kavrin::test
