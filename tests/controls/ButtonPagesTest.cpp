// The button's two pages and the command bar's page in a page host: reading the first selected
// control, applying to all, the coupled drop boxes, the "Focus" box without effect, the factor in
// either decimal form, and the bar page's working list with its edits (the entry editor replaced
// by a scripted one).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/Library.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/pag_Button.h"
#include "controls/buttons/pag_CmdBar.h"
#include "platform/Dispatch.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

// The entry editor as the bar page uses it: the entry in vButton, a modal Show, vOK. What the
// "user" does in it is set by the test.
class ScriptedButtonEditor : public Object {
  ZRV_OBJECT(ScriptedButtonEditor)
 public:
  // The page creates the editor itself from a class name, so a test has no instance to prepare.
  // The script is therefore shared by all instances and stays set until it is replaced or cleared.
  static std::function<bool(stavik::cls_CmdBarButton&)>& user() {
    static std::function<bool(stavik::cls_CmdBarButton&)> f;
    return f;
  }
  static int& shown() {
    static int n = 0;
    return n;
  }
  ObjectRef vButton() const { return button_; }
  void setvButton(const ObjectRef& v) { button_ = v; }
  bool vOK() const { return ok_; }
  // vOK turns true only with an entry of the right type, a script set and the script returning
  // true; otherwise the editor counts as cancelled. The script works on the very object handed in
  // through vButton.
  void Show(const Variant& /*Modal*/) {
    ++shown();
    auto* b = dynamic_cast<stavik::cls_CmdBarButton*>(button_.get());
    ok_ = b != nullptr && user() && user()(*b);
  }

 private:
  ObjectRef button_;
  bool ok_ = false;
};

// The library and class name registered here form the name the bar page's fixture sets as editor
// class. The member names are those of the editor the page normally opens.
ZRV_CLASS(ScriptedButtonEditor, "ZRV_KavrinTest", ClassKind::Creatable, "") {
  c.propSet("vButton", &ScriptedButtonEditor::vButton, &ScriptedButtonEditor::setvButton);
  c.get("vOK", &ScriptedButtonEditor::vOK);
  c.method("Show", &ScriptedButtonEditor::Show, {"Modal"});
}

namespace {

class ButtonPages : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // btnA carries the values the pages should show. btnB differs, with border 10 and none of the
    // other settings, so values it shares with btnA after the apply must have come through the
    // pages.
    form = make<forms::Form>(design({
        Placed{"ZRV_Kavrin.ctl_Button", "btnA",
               bag({{"BorderStyle", 40}, {"PicturePos", 3}, {"PictureFactor", 0.5}, {"Text", "&Eins"},
                    {"DropButton", true}, {"Script", "DIALOG.OK();"}})},
        Placed{"ZRV_Kavrin.ctl_Button", "btnB", bag({{"BorderStyle", 10}}), 2000, 120},
    }));
    form->show();
  }
  ctl_Button& btn(const char* name) { return form->control<ctl_Button>(name); }
  // Goes through dispatch because the inputs are text fields, lists and check boxes with no common
  // typed interface. Check boxes are read with member "Value".
  static std::string value(PannelPageBase& page, const char* input, const char* member = "Text") {
    return dispatch::get(page.input(input).self(), member).toString();
  }
  static void let(PannelPageBase& page, const char* input, const char* member, const Variant& v) {
    dispatch::let(page.input(input).self(), member, v);
  }

  Ref<forms::Form> form;
};

TEST_F(ButtonPages, TheFirstButtonIsShownAndEveryButtonWritten) {
  // The order of the selection matters: the pages fill their inputs from the first control, btnA.
  auto host = forms::showPropertyPages({btn("btnA").self(), btn("btnB").self()});
  auto& looks = dynamic_cast<pag_Button&>(host->page(0));
  auto& text = dynamic_cast<pag_Button2&>(host->page(1));
  EXPECT_EQ(looks.Caption(), "Aussehen");
  EXPECT_EQ(text.Caption(), "Text && Spezial");
  EXPECT_EQ(inputsOverHeader(*host, looks), std::vector<std::string>{});
  EXPECT_EQ(inputsOverHeader(*host, text), std::vector<std::string>{});
  EXPECT_EQ(value(looks, "lst_BorderStyle"), "40: Rahmen");
  // The expected text is made by the same number conversion instead of a literal, so the test
  // holds with either decimal sign.
  EXPECT_EQ(value(looks, "txt_PictureFactor"), Variant(0.5).toString());
  EXPECT_EQ(value(looks, "lst_PicturePos"), "3: Unten");
  EXPECT_EQ(value(text, "txt_Text"), "&Eins");
  EXPECT_EQ(value(text, "opt_DropButton", "Value"), "1");
  EXPECT_EQ(value(looks, "opt_BorderFocus", "Value"), "0") << "a button has no BorderFocus";

  // Both spellings have to be read as 0.25, whichever sign the system uses. A comma or point that
  // was ignored would give 25.
  for (const char* factor : {"0,25", "0.25"}) {
    let(looks, "txt_PictureFactor", "Text", Variant(factor));
    let(looks, "opt_BorderFocus", "Value", Variant(int16_t{1}));
    // The index counts from 0 and the borders go in steps of ten, so entry 8 is border 80.
    dispatch::let(looks.input("lst_BorderStyle").self(), "ListIndex", Variant(int32_t{8}));
    let(text, "txt_Script", "Text", Variant("DIALOG.END();"));
    EXPECT_TRUE(looks.Changed());
    // The second page is marked by hand, so this test does not show that a script edit alone marks
    // it.
    text.setChanged(true);
    host->apply();
    for (const char* name : {"btnA", "btnB"}) {
      EXPECT_EQ(btn(name).PictureFactor(), 0.25) << name << " " << factor;
      EXPECT_EQ(btn(name).BORDERSTYLE(), 80) << name;
      EXPECT_EQ(btn(name).SCRIPT(), "DIALOG.END();") << name;
      // The caption and the drop button were not touched on the pages, yet btnB receives them too:
      // an apply writes unedited inputs as well, to every selected button.
      EXPECT_EQ(btn(name).TEXT(), "&Eins") << name;
      EXPECT_TRUE(btn(name).DropButton()) << name;
      EXPECT_FALSE(btn(name).borderFocus()) << name << ": the Focus box writes nothing";
    }
  }
}

TEST_F(ButtonPages, TheDropBoxesAreCoupled) {
  auto host = forms::showPropertyPages({btn("btnB").self()});
  auto& text = dynamic_cast<pag_Button2&>(host->page(1));
  // The inputs clicked below are on the second page, so that page is brought forward first.
  host->selectPage(1);
  pump();
  EXPECT_EQ(value(text, "opt_DropButton", "Value"), "0");
  // Real clicks are used instead of setting Value, so the coupling is tested the way a user
  // triggers it.
  forms::TestDriver::click(std::string(host->Name()) + "." + text.input("opt_DropSeperate").Name());
  EXPECT_EQ(value(text, "opt_DropSeperate", "Value"), "1");
  EXPECT_EQ(value(text, "opt_DropButton", "Value"), "1") << "Geteilt ticks Dropflaeche";
  // The first click left both boxes ticked, so this one unticks the drop button and must take the
  // other box along.
  forms::TestDriver::click(std::string(host->Name()) + "." + text.input("opt_DropButton").Name());
  EXPECT_EQ(value(text, "opt_DropButton", "Value"), "0");
  EXPECT_EQ(value(text, "opt_DropSeperate", "Value"), "0") << "unticking Dropflaeche unticks Geteilt";
  EXPECT_TRUE(text.Changed());
}

class CmdBarPage : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The class name is shared by all bar pages. It is replaced before the page is opened and put
    // back in TearDown, or later tests would get the scripted editor.
    pag_CmdBar::editorClass() = "ZRV_KavrinTest.ScriptedButtonEditor";
    ScriptedButtonEditor::shown() = 0;
    form = make<forms::Form>(design({}));
    form->show();
    for (const char* name : {"barA", "barB"}) {
      auto& b = dynamic_cast<ctl_CmdBar&>(form->addControl("ZRV_Kavrin.ctl_CmdBar", name));
      b.setVisible(true);
    }
    // Only barA gets entries, a style and a text. barB stays empty, so whatever it holds after an
    // apply came from the page.
    auto& a = bar("barA");
    a.BUTTONS()->CREATE("E1", "&Eins", "Ico\\20\\Computer\\Signs\\OK.ico");
    a.BUTTONS()->CREATE("E2", "&Zwei");
    a.letStyle(2);
    a.letTEXT("Hallo");
    // The entries were added straight to the collection, so the bar is told about them before the
    // page reads it.
    a.ButtonsChanged();
    host = forms::showPropertyPages({a.self(), bar("barB").self()});
    // A plain pointer into the page host, usable only while the host member keeps the page alive.
    page = &dynamic_cast<pag_CmdBar&>(host->page(0));
  }
  void TearDown() override {
    pag_CmdBar::editorClass() = "ZRV_Kavrin.frm_ControlsButton";
    ScriptedButtonEditor::user() = nullptr;
    ControlTest::TearDown();
  }
  ctl_CmdBar& bar(const char* name) { return form->control<ctl_CmdBar>(name); }
  // Reads the page's list as shown, not a bar's collection, which is how the tests tell the
  // working copy from the bars. List positions count from 1.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    auto items = page->listView().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Text());
    return out;
  }
  std::string selected() {
    ObjectRef s = page->listView().SelectedItem();
    return s ? dynamic_cast<forms::ListItem&>(*s).Text() : std::string("-none-");
  }
  void select(int32_t i) {
    auto item = page->listView().ListItemsObject()->Item(Variant(i));
    page->listView().setSelectedItem(item);
  }

  Ref<forms::Form> form;
  Ref<forms::PropertyPageHost> host;
  pag_CmdBar* page = nullptr;
};

TEST_F(CmdBarPage, ListEditsChangeTheWorkingCopyUntilApply) {
  EXPECT_EQ(inputsOverHeader(*host, *page), std::vector<std::string>{});
  EXPECT_EQ(dispatch::get(page->input("lst_Style").self(), "Text").toString(), "2 - Bodenleiste");
  EXPECT_EQ(dispatch::get(page->input("txt_Text").self(), "Text").toString(), "Hallo");
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Eins", "&Zwei"}));
  // The first extra column holds the entry's ID.
  EXPECT_EQ(page->listView().ListItemsObject()->Item(Variant(1))->SubItems(1), "E1");
  EXPECT_FALSE(page->Changed());

  // Without a selection the buttons that need one say so and change nothing.
  page->listView().setSelectedItem(nullptr);
  forms::TestDriver d;
  // An answer is queued for one message box. finished() below then tells whether the box really
  // appeared.
  d.answerMsgBox(1);
  page->deleteClicked();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(texts().size(), 2u);

  // Plays a user who fills in the empty entry and confirms; returning false, as further down,
  // plays a cancel.
  ScriptedButtonEditor::user() = [](stavik::cls_CmdBarButton& b) {
    b.TEXT = "&Drei";
    b.letID("E3");
    return true;
  };
  page->addClicked();
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Eins", "&Zwei", "&Drei"}));
  EXPECT_TRUE(page->Changed()) << "a list edit marks the page";
  ScriptedButtonEditor::user() = [](stavik::cls_CmdBarButton&) { return false; };
  page->addClicked();
  EXPECT_EQ(texts().size(), 3u) << "a cancelled editor adds nothing";

  page->separatorClicked();
  EXPECT_EQ(texts().back(), "-");
  select(1);
  page->upClicked();
  EXPECT_EQ(texts()[0], "&Eins") << "the first does not move up";
  EXPECT_EQ(selected(), "&Eins");
  page->downClicked();
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Zwei", "&Eins", "&Drei", "-"}));
  EXPECT_EQ(selected(), "&Eins") << "the moved entry stays selected";
  // Moving the last entry down has no effect and keeps it selected, so the up click that follows
  // moves the separator from place 4 to 3 without a new selection.
  select(4);
  page->downClicked();
  EXPECT_EQ(texts().back(), "-") << "the last does not move down";
  page->upClicked();
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Zwei", "&Eins", "-", "&Drei"}));
  // Place 4 now holds "&Drei", which the edit renames in place. The script leaves the ID alone.
  select(4);
  ScriptedButtonEditor::user() = [](stavik::cls_CmdBarButton& b) {
    b.TEXT = "&Vier";
    return true;
  };
  page->editClicked();
  EXPECT_EQ(texts().back(), "&Vier");
  // Deletes "&Zwei". The last entry, "&Vier", takes its place instead of the others moving up.
  select(1);
  page->deleteClicked();
  // The list's removal puts its last entry into the gap.
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Vier", "&Eins", "-"}));
  EXPECT_EQ(bar("barA").BUTTONS()->count(), 2) << "the bars wait for the apply";

  // "Navigator" changes nothing; a status line for both bars.
  dispatch::let(page->input("opt_ButtonNav").self(), "Value", Variant(int16_t{1}));
  // The list counts from 0 and the styles from 1, so index 0 selects style 1.
  dispatch::let(page->input("lst_Style").self(), "ListIndex", Variant(int32_t{0}));
  dispatch::let(page->input("opt_Button(4)").self(), "Value", Variant(int16_t{1}));
  host->apply();
  for (const char* name : {"barA", "barB"}) {
    auto& b = bar(name);
    EXPECT_EQ(b.Style(), 1) << name;
    EXPECT_TRUE(b.butPrev()) << name;
    EXPECT_EQ(b.TEXT(), "Hallo") << name;
    ASSERT_EQ(b.BUTTONS()->count(), 3) << name;
    // Both bars receive the list in its edited order, including barB, which had no entries before.
    EXPECT_EQ(b.BUTTONS()->ITEM(Variant(1), true)->TEXT, "&Vier") << name;
    EXPECT_TRUE(b.items().empty()) << name << ": a status line";
  }
  EXPECT_EQ(bar("barA").BUTTONS()->ITEM(Variant(3), true)->ID(), "") << "a separator has no ID";
}

}  // namespace
}  // namespace zrv::kavrin::test
