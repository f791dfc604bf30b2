// The control tools on the forms layer's own controls: list view columns, contents moved between
// items, sorting, the saved selection and finding items; tagged entries of combo and list boxes;
// drop-down, redraw and the entry under the pointer; forms on top, in front and transparent to the
// mouse; the toolbar's icons from a resource package.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/mdl_package.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_ControltoolsImageList.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/Toolbar.h"
#include "platform/window/User.h"
#include "tests/classlib/resources/ResourceFixture.h"

namespace zrv::stavik {
namespace {

// Runs the control tools against a form built from the design text below, mostly reaching the
// controls late-bound through dispatch, as objects with named members. ControlTools makes and
// shows a new form for each test, and its helpers fill the list view and read it back. The tests
// then call a tool and compare what the control itself reports afterwards. ToolbarIcons works
// without that fixture: it puts icons into a package first, then loads the same form on a thread
// of its own. The button keys in the design must equal the package paths, since LOADICONS finds
// the icons by them.
constexpr const char* kToolsTargetDesign = R"(ZRVFORM 1
Begin Form frmToolsTarget
  Caption = "Tools"
  Width = 9000
  Height = 6000
  Begin MSComctlLib.ListView lvwItems
    Left = 0
    Top = 0
    Width = 3390
    Height = 3000
    View = 3
  End
  Begin ComboBox cboItems
    Left = 4000
    Top = 0
    Width = 2400
  End
  Begin ListBox lstItems
    Left = 4000
    Top = 600
    Width = 2400
    Height = 1500
  End
  Begin TextBox txtName
    Left = 4000
    Top = 2400
    Width = 2400
    Height = 300
  End
  Begin MSComctlLib.ImageList imgTools
  End
  Begin MSComctlLib.Toolbar barTools
    Left = 0
    Top = 3200
    Width = 3000
    Height = 390
    Begin Button btnCut
      Key = "Ico\16\Tools\Cut.ico"
    End
    Begin Button btnNone
      Style = 3
    End
    Begin Button btnCopy
      Key = "Ico\16\Tools\Copy.ico"
    End
  End
End
)";

// Gives the tests the design's controls as plain object references, the form in which the tools
// take them. The names passed to control() must match those in the design text.
class frmToolsTarget : public forms::Form {
  ZRV_OBJECT(frmToolsTarget)
 public:
  frmToolsTarget() : Form(std::string_view(kToolsTargetDesign)) {}
  ObjectRef listView() { return control<forms::ListView>("lvwItems").self(); }
  ObjectRef combo() { return control<forms::ComboBox>("cboItems").self(); }
  ObjectRef listBox() { return control<forms::ListBox>("lstItems").self(); }
};
ZRV_CLASS(frmToolsTarget, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

// Keeps one shown form per test, together with the list view tool and the screen's twips per
// pixel. Column widths are set in twips but come out as whole pixels, so the helpers need that
// factor.
class ControlTools : public ::testing::Test {
 protected:
  // Resets the forms layer before the form is made, so that a test starts without forms left by an
  // earlier one. Showing the form gives the window tests a real window to work on.
  void SetUp() override {
    forms::resetFormsForTests();
    form = make<frmToolsTarget>();
    form->show();
    tpp = forms::screenObject()->TwipsPerPixelX();
  }
  // Drops the fixture's reference first, so that the form is no longer held here when the forms
  // layer is reset.
  void TearDown() override {
    form.reset();
    forms::resetFormsForTests();
  }
  ObjectRef columns() { return dispatch::get(form->listView(), "ColumnHeaders").toObject(); }
  ObjectRef items() { return dispatch::get(form->listView(), "ListItems").toObject(); }
  // Adds columns without any arguments, so their widths are whatever the control gives them until
  // a test arranges them.
  void makeColumns(int n) {
    for (int i = 0; i < n; ++i) dispatch::invoke(columns(), "Add");
  }
  // Reads the widths back from the control, in twips and in column order. The collection counts
  // from 1, hence the loop from 1 to n inclusive.
  std::vector<double> widths() {
    std::vector<double> out;
    const int32_t n = dispatch::get(columns(), "Count").toLong();
    for (int32_t i = 1; i <= n; ++i) {
      std::array<Variant, 1> at{Variant(i)};
      out.push_back(dispatch::get(dispatch::get(columns(), "Item", at).toObject(), "Width").toDouble());
    }
    return out;
  }
  ObjectRef item(const Variant& at) {
    std::array<Variant, 1> a{at};
    return dispatch::get(items(), "Item", a).toObject();
  }
  // Items k1 ... kn with texts T1 ..., tags g1 ...
  void makeItems(int n) {
    for (int i = 1; i <= n; ++i) {
      const std::string s = std::to_string(i);
      // The missing first argument leaves the position open, so items are appended and item i
      // stands at position i with key "k" + i. The tests rely on this when they mix keys and
      // positions.
      const ObjectRef it = dispatch::invoke(items(), "Add", Variant::missing(), "k" + s, "T" + s).toObject();
      dispatch::let(it, "Tag", Variant("g" + s));
    }
  }
  // Sets the outer width so that the given twips remain for the columns: the tool leaves 26 pixels
  // out of its reckoning. At 15 twips per pixel, 3000 usable twips need a width of 3000 + 26 * 15
  // = 3390, the width in the design.
  void setUsableWidth(double twips) { dispatch::let(form->listView(), "Width", Variant(twips + 26 * tpp)); }

  Ref<frmToolsTarget> form;
  // Fetched from the shared tools service while the fixture is constructed, before SetUp has made
  // the form.
  Ref<cls_ControlToolsListview> lv = mdl_Global::hCTools()->LISTVIEW();
  // A starting value; SetUp replaces it with the screen's own factor.
  double tpp = 15;
};

// Asking twice must give the same tool, and the typed and the late-bound way to the service must
// meet in the same objects. A tool can also be replaced from outside: the object set as DROPDOWN
// is the one handed out afterwards.
TEST_F(ControlTools, ServiceHandsOutOneToolOfEachKind) {
  const auto tools = mdl_Global::hCTools();
  EXPECT_FALSE(Services::isStandIn("CONTROLTOOLS"));
  EXPECT_TRUE(same(tools->LISTVIEW(), tools->LISTVIEW()));
  EXPECT_TRUE(same(dispatch::get(Services::get("CONTROLTOOLS"), "IMAGELIST").toObject(), tools->IMAGELIST()));
  auto mine = make<cls_ControlToolsDrop>();
  dispatch::set(tools, "DROPDOWN", mine);
  EXPECT_TRUE(same(tools->DROPDOWN(), mine));
  EXPECT_TRUE(tools->TOOLBAR() && tools->TEXTBOX() && tools->LISTBOX() && tools->WINDOW());
}

// Percentages may come as one comma-separated text or as separate arguments. Columns without a
// usable percentage share what the others leave over, and a column for which nothing is left still
// gets 5 pixels.
TEST_F(ControlTools, HeaderArrangeSharesTheUsableWidth) {
  ASSERT_EQ(tpp, 15.0) << "the cases below are whole pixels at 15 twips per pixel";
  struct Case {
    int columns;
    std::vector<Variant> percent;
    std::vector<double> widths;
  };
  // Worked at 3000 usable twips: 40 percent is 1200. With "50" for three columns, 1500 is taken
  // and the other 1500 is split into 750 each. With "x", 40 and 0, the 1800 left by the middle
  // column gives 900 to each outer one. 40.5 rounds to 40 and 59.5 to 60; rounding halves up would
  // make the first column 1230 instead of 1200.
  const std::vector<Case> cases = {
      {2, {Variant("40,60")}, {1200, 1800}},
      {2, {Variant(40), Variant(60)}, {1200, 1800}},
      {2, {Variant("40, 60")}, {1200, 1800}},
      {5, {Variant("40,20,20,20,0")}, {1200, 600, 600, 600, 75}},  // nothing left: 5 pixels
      {4, {}, {750, 750, 750, 750}},
      {3, {Variant("50")}, {1500, 750, 750}},               // fewer percentages than columns
      {2, {Variant("50,30,20")}, {1500, 900}},              // more: the extra ones ignored
      {3, {Variant("x"), Variant(40), Variant(0)}, {900, 1200, 900}},  // a text, a zero: shares
      {2, {Variant(40.5), Variant(59.5)}, {1200, 1800}},   // rounded half to even
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.percent.size() << " arguments");
    // The columns are made anew for each case, so that no width from the case before can pass for
    // a result.
    dispatch::invoke(columns(), "Clear");
    makeColumns(c.columns);
    setUsableWidth(3000);
    // The list view goes first and the percentages follow as further arguments. The late-bound
    // call is what lets the number of arguments differ from case to case.
    std::vector<Variant> args{Variant(form->listView())};
    args.insert(args.end(), c.percent.begin(), c.percent.end());
    dispatch::call(lv, "HEADERARRANGE", CallKind::Method, args);
    EXPECT_EQ(widths(), c.widths);
  }
}

TEST_F(ControlTools, HeaderInfoReportsPercentagesWithADecimalPoint) {
  makeColumns(2);
  setUsableWidth(3000);
  // An empty list of percentages is accepted and gives equal shares; the next call must override
  // them completely.
  lv->HEADERARRANGE(form->listView(), std::span<Variant>());
  std::array<Variant, 1> text{Variant("40,60")};
  lv->HEADERARRANGE(form->listView(), text);
  EXPECT_EQ(lv->HEADERINFO(form->listView()), "40.00, 60.00");
  std::array<Variant, 1> at{Variant(int32_t{2})};
  dispatch::let(dispatch::get(columns(), "Item", at).toObject(), "Width", Variant(15.0));  // one pixel
  // 15 of 3000 twips is 0.5 percent, written with two decimals and without a zero before the
  // point.
  EXPECT_EQ(lv->HEADERINFO(form->listView()), "40.00, .50");
  // No usable width: no division by zero.
  setUsableWidth(0);
  EXPECT_EQ(lv->HEADERINFO(form->listView()), ".00, .00");
  // A tiny negative value rounds to zero and must not keep its minus sign.
  EXPECT_EQ(cls_ControlToolsListview::percentText(-0.001), ".00");
}

// Moving an item swaps contents with its neighbour: text, key, tag, check mark, bold, tooltip and
// sub-items with their keys. The two items get different numbers of sub-items, three and one, so
// that a swap that merely overwrites texts would show up.
TEST_F(ControlTools, MoveDownCarriesEveryContentAndTheMarker) {
  makeColumns(4);
  makeItems(5);
  // Both are looked up before the move; the checks afterwards look items up by position again,
  // because it is the contents of a position that are compared.
  const ObjectRef second = item(Variant(int32_t{2})), third = item(Variant(int32_t{3}));
  dispatch::let(second, "Checked", Variant(true));
  dispatch::let(second, "Bold", Variant(true));
  dispatch::let(second, "ToolTipText", Variant("tip2"));
  const ObjectRef subs2 = dispatch::get(second, "ListSubItems").toObject();
  for (const char* t : {"a", "b", "c"}) dispatch::invoke(subs2, "Add", Variant::missing(), Variant::missing(), t);
  // The neighbour's single sub-item has a key, so the test can tell whether keys travel with the
  // texts.
  dispatch::invoke(dispatch::get(third, "ListSubItems").toObject(), "Add", Variant::missing(), "s3", "x");

  lv->MOVEDOWN(form->listView(), second);
  auto text = [&](int i) { return dispatch::get(item(Variant(i)), "Text").toString(); };
  auto sub = [&](int i, int k) {
    std::array<Variant, 1> at{Variant(k)};
    return dispatch::get(dispatch::get(dispatch::get(item(Variant(i)), "ListSubItems").toObject(), "Item", at).toObject(),
                         "Text")
        .toString();
  };
  EXPECT_EQ(text(3), "T2");
  EXPECT_EQ(dispatch::get(item(Variant(3)), "Key").toString(), "k2");
  EXPECT_EQ(dispatch::get(item(Variant(3)), "Tag").toString(), "g2");
  EXPECT_TRUE(dispatch::get(item(Variant(3)), "Checked").toBool());
  EXPECT_TRUE(dispatch::get(item(Variant(3)), "Bold").toBool());
  EXPECT_EQ(dispatch::get(item(Variant(3)), "ToolTipText").toString(), "tip2");
  EXPECT_EQ(sub(3, 1) + sub(3, 2) + sub(3, 3), "abc");
  EXPECT_EQ(text(2), "T3");
  EXPECT_EQ(dispatch::get(item(Variant(2)), "Key").toString(), "k3");
  // The check mark must leave position 2 as well as arrive at position 3; copying it would leave
  // both checked.
  EXPECT_FALSE(dispatch::get(item(Variant(2)), "Checked").toBool());
  EXPECT_EQ(sub(2, 1), "x");
  EXPECT_EQ(sub(2, 2) + sub(2, 3), "") << "filled up with empty sub-items";
  EXPECT_EQ(dispatch::get(dispatch::get(item(Variant(2)), "ListSubItems").toObject(), "Count").toLong(), 3);
  std::array<Variant, 1> byKey{Variant("s3")};
  const ObjectRef keyed = dispatch::get(dispatch::get(item(Variant(2)), "ListSubItems").toObject(), "Item", byKey).toObject();
  EXPECT_EQ(dispatch::get(keyed, "Text").toString(), "x") << "the sub-item's key moved with its contents";
  // The selection follows the contents to position 3, so a repeated move down would carry the same
  // entry further.
  EXPECT_TRUE(same(dispatch::get(form->listView(), "SelectedItem").toObject(), item(Variant(3))));

  // The ends do not move; no item and no info: nothing at all.
  lv->MOVEUP(form->listView(), item(Variant(1)));
  lv->MOVEDOWN(form->listView(), item(Variant(5)));
  dispatch::set(form->listView(), "SelectedItem", nullptr);
  lv->MOVEUP(form->listView(), nullptr, true, false);
  std::string order;
  for (int i = 1; i <= 5; ++i) order += text(i);
  // Just the one move of T2 past T3 shows in the order; the three calls above left it alone.
  EXPECT_EQ(order, "T1T3T2T4T5");
}

// Columns are counted from 1 in the call but from 0 in SortKey, so column 2 gives key 1. Repeating
// a column flips the order 0, 1, 0; going on to column 3 starts at 0 again.
TEST_F(ControlTools, AutoSortAscendsThenFlipsThenTakesTheNewColumn) {
  const ObjectRef list = form->listView();
  struct Step {
    int32_t column;
    int32_t key, order;
  };
  for (const Step& s : {Step{2, 1, 0}, Step{2, 1, 1}, Step{2, 1, 0}, Step{3, 2, 0}}) {
    lv->AUTOSORT(list, s.column);
    EXPECT_TRUE(dispatch::get(list, "Sorted").toBool());
    EXPECT_EQ(dispatch::get(list, "SortKey").toLong(), s.key);
    EXPECT_EQ(dispatch::get(list, "SortOrder").toLong(), s.order);
  }
}

// The saved text packs five parts: key and tag of the selected item, key and tag of the first
// item, and the selected position. For the third of five items that is k3, g3, k1, g1 and 3.
TEST_F(ControlTools, SelectionTextRestoresBySavedKeyTagOrPosition) {
  const ObjectRef list = form->listView();
  makeColumns(1);
  makeItems(5);
  EXPECT_EQ(lv->SELECTION(list), "");
  // Restoring an empty text is valid and leaves nothing selected.
  lv->letSELECTION(list, "");
  EXPECT_FALSE(dispatch::get(list, "SelectedItem").toObject());

  dispatch::set(list, "SelectedItem", item(Variant(int32_t{3})));
  const std::string saved = lv->SELECTION(list);
  std::string key, tag, firstKey, firstTag, position;
  // Variant::ref binds each part to its string, so unpack writes the results straight into the
  // five variables.
  std::array<Variant, 5> parts{Variant::ref(key), Variant::ref(tag), Variant::ref(firstKey), Variant::ref(firstTag),
                               Variant::ref(position)};
  mdl_package::unpack(saved, parts);
  EXPECT_EQ(key + tag + firstKey + firstTag + position, "k3g3k1g13");

  // Moves the selection away first; otherwise the restore could pass without doing anything.
  dispatch::set(list, "SelectedItem", item(Variant(int32_t{1})));
  lv->letSELECTION(list, saved);
  EXPECT_EQ(dispatch::get(dispatch::get(list, "SelectedItem").toObject(), "Key").toString(), "k3");

  // The selected item gone: the item now at the saved position; the list shorter: the last item.
  dispatch::invoke(items(), "Remove", "k3");
  // With k3 gone, the list is k1, k2, k4, k5, and saved position 3 now holds k4.
  lv->letSELECTION(list, saved);
  EXPECT_EQ(dispatch::get(dispatch::get(list, "SelectedItem").toObject(), "Key").toString(), "k4");
  dispatch::invoke(items(), "Remove", "k5");
  dispatch::invoke(items(), "Remove", "k4");
  // Two items remain, so position 3 lies past the end and the last one, k2, is taken.
  lv->letSELECTION(list, saved);
  EXPECT_EQ(dispatch::get(dispatch::get(list, "SelectedItem").toObject(), "Key").toString(), "k2");
}

// The key is tried first and the tag when no key fits. Empty search texts match nothing, and
// EXISTS must agree with FIND in each case.
TEST_F(ControlTools, FindByKeyThenTagAndTheBulkSwitches) {
  const ObjectRef list = form->listView();
  makeColumns(1);
  makeItems(3);
  struct Case {
    const char* key;
    const char* tag;
    bool caseSensitive;
    const char* found;  // "" for none
  };
  // "nope" with "g3" falls through to the tag and finds k3. "G1" finds k1 until letter case
  // counts, and then nothing.
  for (const Case& c : {Case{"k2", "", false, "k2"}, Case{"nope", "g3", false, "k3"}, Case{"", "G1", false, "k1"},
                        Case{"", "G1", true, ""}, Case{"", "", false, ""}, Case{"nope", "", false, ""}}) {
    const ObjectRef found = lv->FIND(list, c.key, c.tag, c.caseSensitive);
    EXPECT_EQ(found ? dispatch::get(found, "Key").toString() : std::string(), c.found) << c.key << "/" << c.tag;
    EXPECT_EQ(lv->EXISTS(list, c.key, c.tag, c.caseSensitive), std::string(c.found) != "");
  }

  auto checks = [&] {
    std::string s;
    for (int i = 1; i <= 3; ++i) s += dispatch::get(item(Variant(i)), "Checked").toBool() ? "x" : "-";
    return s;
  };
  // One checked item among three makes the toggle visible in both directions: "-x-" becomes "x-x".
  dispatch::let(item(Variant(int32_t{2})), "Checked", Variant(true));
  lv->CHECKTOGGLE(list);
  EXPECT_EQ(checks(), "x-x");
  lv->CHECKALL(list);
  EXPECT_EQ(checks(), "xxx");
  lv->CHECKNONE(list);
  EXPECT_EQ(checks(), "---");
  // Several items are to be selected at once, so multiple selection is switched on before
  // SELECTALL.
  dispatch::let(list, "MultiSelect", Variant(true));
  lv->SELECTALL(list);
  EXPECT_TRUE(dispatch::get(item(Variant(int32_t{3})), "Selected").toBool());
  lv->SELECTNONE(list);
  EXPECT_FALSE(dispatch::get(item(Variant(int32_t{1})), "Selected").toBool());
}

// An entry stores its tag behind its text: the text is filled up with blanks or cut to 255
// characters, and the packed tag follows. ITEM and TEXT take the two apart again. Combo and list
// box go through the same steps because both tools must share this layout.
TEST_F(ControlTools, TaggedEntriesOfComboAndListBoxes) {
  const auto tools = mdl_Global::hCTools();
  for (const bool combo : {true, false}) {
    SCOPED_TRACE(combo ? "combo box" : "list box");
    const ObjectRef box = combo ? form->combo() : form->listBox();
    // Sends the same search to the tool that belongs to the box, so the expectations below hold
    // for both. The last argument is what an unsuccessful search answers.
    auto find = [&](const std::string& text, bool pattern, bool ignoreCases, int32_t notFound = -1) {
      return combo ? tools->DROPDOWN()->FIND(box, text, pattern, ignoreCases, notFound)
                   : tools->LISTBOX()->FIND(box, text, pattern, ignoreCases, notFound);
    };
    EXPECT_EQ(find("Alpha", false, false), -1) << "an empty box";
    EXPECT_EQ(find("Alpha", false, false, 99), 99);
    if (combo)
      tools->DROPDOWN()->add(box, "Alpha", Variant(int32_t{42}));
    else
      tools->LISTBOX()->add(box, "Alpha", Variant(int32_t{42}));
    std::array<Variant, 1> first{Variant(int32_t{0})};
    const std::string entry = dispatch::get(box, "LIST", first).toString();
    std::array<Variant, 1> tag{Variant(int32_t{42})};
    // "Alpha" has 5 characters, so 250 blanks bring the tag to offset 255.
    EXPECT_EQ(entry, "Alpha" + std::string(250, ' ') + mdl_package::pack(tag));

    std::string text;
    Variant value;
    if (combo)
      tools->DROPDOWN()->ITEM(box, 0, text, value);
    else
      tools->LISTBOX()->ITEM(box, 0, text, value);
    EXPECT_EQ(text, "Alpha");
    EXPECT_EQ(value.toLong(), 42);

    EXPECT_EQ(find("Alpha", false, false), -1) << "the entry holds blanks and the tag";
    // A pattern with a trailing star reaches past the blanks and the tag, which makes it the way
    // to find a tagged entry by its text.
    EXPECT_EQ(find("Alpha*", true, false), 0);
    EXPECT_EQ(find("alpha*", true, true), 0);
    dispatch::invoke(box, "AddItem", "ALPHA");
    // The untagged entry at index 1 equals the search text apart from letter case; index 0 is
    // passed over because of its blanks and tag.
    EXPECT_EQ(find("alpha", false, true), 1);
    EXPECT_EQ(find("alpha", false, false), -1);

    // A long text keeps its first 255 characters; an entry without a tag reads an empty one.
    const std::string longText(300, 'z');
    if (combo)
      tools->DROPDOWN()->add(box, longText, Variant("t"));
    else
      tools->LISTBOX()->add(box, longText, Variant("t"));
    std::array<Variant, 1> third{Variant(int32_t{2})};
    const std::string longEntry = dispatch::get(box, "LIST", third).toString();
    EXPECT_EQ(longEntry.substr(0, 255), std::string(255, 'z'));
    std::array<Variant, 1> longTag{Variant("t")};
    // At 255 characters no blanks are needed, so the tag follows the cut text directly.
    EXPECT_EQ(longEntry.substr(255), mdl_package::pack(longTag));
    // The list box tool reads the combo box here too in the first round, as ITEM depends on the
    // common layout of the entries.
    tools->LISTBOX()->ITEM(box, 2, text, value);
    EXPECT_EQ(text, std::string(255, 'z'));
    EXPECT_EQ(value.toString(), "t");
    // Both variables still hold the previous entry's values, so this also shows that ITEM
    // overwrites the tag with an empty one.
    tools->LISTBOX()->ITEM(box, 1, text, value);
    EXPECT_EQ(text, "ALPHA");
    EXPECT_TRUE(value.isEmpty());
  }
  // TEXT reads the combo box's current text the same way.
  std::array<Variant, 1> firstEntry{Variant(int32_t{0})};
  // Puts the whole stored entry, blanks and tag included, into the edit text, so that TEXT has
  // something to take apart.
  dispatch::let(form->combo(), "Text", dispatch::get(form->combo(), "LIST", firstEntry));
  std::string text;
  Variant value;
  tools->DROPDOWN()->TEXT(form->combo(), text, value);
  EXPECT_EQ(text, "Alpha");
  EXPECT_EQ(value.toLong(), 42);
}

TEST_F(ControlTools, DropDownToggleRedrawAndTheEntryUnderThePointer) {
  const auto tools = mdl_Global::hCTools();
  auto& combo = form->control<forms::ComboBox>("cboItems");
  for (const char* e : {"eins", "zwei"}) combo.AddItem(e, Variant::missing());
  tools->DROPDOWN()->TOGGLE(form->combo());
  EXPECT_TRUE(combo.comboEngine().dropped());
  tools->DROPDOWN()->TOGGLE(form->combo());
  EXPECT_FALSE(combo.comboEngine().dropped());

  auto& list = form->control<forms::ListBox>("lstItems");
  // Entries are added between switching redraw off and on; the window must count as visible again
  // afterwards.
  tools->LISTBOX()->REDRAW(form->listBox(), false);
  for (const char* e : {"a", "b", "c"}) list.AddItem(e, Variant::missing());
  tools->LISTBOX()->REDRAW(form->listBox(), true);
  EXPECT_TRUE(user::IsWindowVisible(list.hWnd()));

  // Three pixels inside the client area lies on the first entry. The cursor is placed in screen
  // coordinates, hence the conversion.
  user::POINT p{3, 3};
  user::ClientToScreen(list.hWnd(), &p);
  user::SetCursorPos(p.x, p.y);
  EXPECT_EQ(tools->LISTBOX()->ITEMMOUSE(form->listBox()), 0);
  // Far outside the box the answer is -1, or the value the caller passes for that purpose.
  user::SetCursorPos(p.x + 4000, p.y + 4000);
  EXPECT_EQ(tools->LISTBOX()->ITEMMOUSE(form->listBox()), -1);
  EXPECT_EQ(tools->LISTBOX()->ITEMMOUSE(form->listBox(), -7), -7);
}

// "Hallo Welt" has 10 characters, so a full selection starts at 0 with length 10. FOCUS is checked
// against the window that really has the focus.
TEST_F(ControlTools, TextSelectionAndFocus) {
  const auto tools = mdl_Global::hCTools();
  auto& text = form->control<forms::TextBox>("txtName");
  text.setText("Hallo Welt");
  tools->TEXTBOX()->SELECTALL(text.self());
  EXPECT_EQ(text.SelStart(), 0);
  EXPECT_EQ(text.SelLength(), 10);
  tools->FOCUS(text.self());
  EXPECT_EQ(user::GetFocus(), text.hWnd());
  EXPECT_NO_THROW(tools->FOCUS(make<cls_ControlToolsTextbox>())) << "an object without hwnd is ignored";
}

TEST_F(ControlTools, FormsOnTopInFrontAndTransparentToTheMouse) {
  const auto window = mdl_Global::hCTools()->WINDOW();
  const user::HWND hwnd = form->hWnd();
  // Reads the style from the window at each call, since the tool changes it between the checks.
  auto exStyle = [&] { return static_cast<uint32_t>(user::GetWindowLongA(hwnd, user::GWL_EXSTYLE)); };
  window->TOPMOST(form, true);
  EXPECT_NE(exStyle() & user::WS_EX_TOPMOST, 0u);
  window->TOPMOST(form, false);
  EXPECT_EQ(exStyle() & user::WS_EX_TOPMOST, 0u);

  // Made topmost on purpose, so that the loss of that style through TRANSPARENT can be seen.
  window->TOPMOST(form, true);
  user::RECT before{}, after{};
  user::GetWindowRect(hwnd, &before);
  window->TRANSPARENT(form);
  // A second call must change nothing: the style stays set, and the rectangle taken before the
  // first call still fits.
  window->TRANSPARENT(form);
  EXPECT_NE(exStyle() & user::WS_EX_TRANSPARENT, 0u);
  EXPECT_EQ(exStyle() & user::WS_EX_TOPMOST, 0u) << "put into the non-topmost band";
  user::GetWindowRect(hwnd, &after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(before.right, after.right);
  EXPECT_EQ(before.bottom, after.bottom);
  window->TRANSPARENT(form, false);
  EXPECT_EQ(exStyle() & user::WS_EX_TRANSPARENT, 0u);

  // Checks just that the calls go through, also for an object that is no form; whether the window
  // came to the front is not tested.
  EXPECT_NO_THROW(window->FOREGROUND(form));
  EXPECT_NO_THROW(window->FOREGROUND(make<cls_ControlToolsTextbox>()));
}

// Takes its package and thread helpers from the resource fixture and therefore makes its own form
// in the test body.
class ToolbarIcons : public restest::ResourceTest {};

TEST_F(ToolbarIcons, LoadIconsFillsTheImageListFromThePackage) {
  package(corePackage("Core.zrv-arc"), {{"Ico\\16\\Tools\\Cut.ico", restest::iconBytes(16, 0xFF0000)},
                                        {"Ico\\16\\Tools\\Copy.ico", restest::iconBytes(16, 0x00FF00)}});
  // The package is filled before the thread starts, and the form is made, loaded and unloaded
  // within that one thread.
  onThread([] {
    auto target = make<frmToolsTarget>();
    target->loadForm();
    const ObjectRef bar = target->control<forms::Toolbar>("barTools").self();
    const ObjectRef images = target->control<forms::ImageList>("imgTools").self();
    mdl_Global::hCTools()->TOOLBAR()->LOADICONS(bar, images);
    const ObjectRef list = dispatch::get(images, "ListImages").toObject();
    // Three buttons but two images: the middle button has no key and adds none to the list.
    EXPECT_EQ(dispatch::get(list, "Count").toLong(), 2);
    std::array<Variant, 1> first{Variant(int32_t{1})};
    EXPECT_EQ(dispatch::get(dispatch::get(list, "Item", first).toObject(), "Key").toString(), "Ico\\16\\Tools\\Cut.ico");
    const ObjectRef buttons = dispatch::get(bar, "Buttons").toObject();
    std::array<Variant, 1> third{Variant(int32_t{3})};
    // The third button shows image 2, not 3, because image numbers count loaded icons and not
    // buttons.
    EXPECT_EQ(dispatch::get(dispatch::get(buttons, "Item", third).toObject(), "Image").toLong(), 2);
    EXPECT_TRUE(same(dispatch::get(bar, "ImageList").toObject(), images));
    target->unloadForm();
  });
}

}  // namespace
}  // namespace zrv::stavik
