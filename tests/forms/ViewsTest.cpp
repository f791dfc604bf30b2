// The list view, the tree view, drag and drop between them and the common dialog on a test form,
// driven as users and late-bound callers drive them.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/CommonDialog.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/UserControl.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms {

// Every handler here writes a short entry into one log in the order the events arrive. A test acts
// on the form, then compares the log with an exact list, so a changed entry text or a new handler
// that logs breaks those comparisons.
class frmViews : public Form {
  ZRV_OBJECT(frmViews)
 public:
  // The design text gives each view mode its own list: View 3 is the report, 0 large icons, 1
  // small icons and 2 the plain list. OLEDragMode 1 lets lvwFiles start a drag by itself when the
  // user drags a row, while OLEDropMode 1 leaves the drop on the tree to the handlers below.
  // dyn_Checklist(0) stays invisible and serves as the element that loadElement clones.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmViews
  Caption = "Views"
  Width = 12000
  Height = 6600
  Begin MSComctlLib.ListView lvwFiles
    Left = 120
    Top = 120
    Width = 5400
    Height = 2700
    View = 3
    Checkboxes = True
    FullRowSelect = True
    OLEDragMode = 1
    Begin ColumnHeader colName
      Text = "Name"
      Width = 2000
    End
    Begin ColumnHeader colSize
      Text = "Size"
      Width = 1200
      Alignment = 1
    End
    Begin ColumnHeader colType
      Text = "Type"
      Width = 1500
    End
  End
  Begin MSComctlLib.TreeView tvwTree
    Left = 5640
    Top = 120
    Width = 3000
    Height = 2700
    OLEDropMode = 1
    LineStyle = 1
  End
  Begin MSComctlLib.ListView lvwIcons
    Left = 120
    Top = 2940
    Width = 3600
    Height = 1800
    View = 0
  End
  Begin ListView lvwList
    Left = 3840
    Top = 2940
    Width = 3600
    Height = 1800
    View = 2
  End
  Begin ListView lvwSmall
    Left = 7560
    Top = 2940
    Width = 3600
    Height = 1800
    View = 1
  End
  Begin MSComctlLib.ListView dyn_Checklist(0)
    Visible = False
    View = 3
    Checkboxes = True
    Begin ColumnHeader colCheckName
      Text = "Name"
      Width = 3000
    End
  End
  Begin MSComDlg.CommonDialog dlgFile
  End
  Begin Menu mnuNode
    Caption = "Node"
    Visible = False
    Begin Menu mnuNodeOpen
      Caption = "&Open"
    End
    Begin Menu mnuNodeDelete
      Caption = "&Delete"
    End
  End
End
)";
  frmViews() : Form(std::string_view(kDesign)) {}

  // Events in the order they were raised; take() hands them over and leaves this empty.
  std::vector<std::string> log;
  // The drag protocol of a window that drags entries from its list onto its tree's nodes: the
  // keys travel in the file-list format; a node under the pointer accepts, copying with Shift,
  // Ctrl or Alt and moving otherwise; the source does the work when the drag completes.
  int32_t dropAction = -1;
  // Key of the node last accepted as a target. It is cleared when the pointer is over no node or
  // the data is not a file list, but stays as it was when the handler returns early on a proposed
  // effect of none.
  std::string dropTarget;
  // Refilled from the selection at the start of each drag, so it describes the latest drag only.
  std::vector<std::string> dragKeys;
  // Effect the source heard last. It starts at -1 because 0 is a real answer, vbDropEffectNone,
  // and a test must tell "completed with nothing" from "never completed".
  int32_t completed = -1;
  // Items whose tick the ItemCheck handler takes back.
  std::string lockedKey;

  // Connects the handlers for one control. Click is logged for whatever control comes in; the
  // casts then add the list or tree events. The name is copied into the closures, since the local
  // string is gone by the time an event fires.
  void connectControl(Control& c) override {
    const std::string n = c.Name();
    handle(c.Click, [this, n] { log.push_back(n + "_Click"); });
    if (auto* lv = dynamic_cast<ListView*>(&c)) {
      handle(lv->ItemClick, [this, n](Ref<ListItem> i) { log.push_back(n + "_ItemClick(" + i->Key() + ")"); });
      handle(lv->ItemCheck, [this, n](Ref<ListItem> i) {
        // The entry is written before the tick is taken back, so the log shows the state the user
        // produced: clicking "locked" logs (locked,1) although the item ends up unticked.
        log.push_back(n + "_ItemCheck(" + i->Key() + "," + (i->Checked() ? "1" : "0") + ")");
        if (i->Key() == lockedKey) i->setChecked(!i->Checked());
      });
      handle(lv->ColumnClick, [this, n](Ref<ColumnHeader> h) { log.push_back(n + "_ColumnClick(" + h->Text() + ")"); });
      handle(lv->OLEStartDrag, [this, lv](Ref<DataObject> data, int32_t& allowed) {
        dragKeys.clear();
        // The loop counts from 1 as the Items collection does, but itemAt counts from 0, hence i -
        // 1.
        for (int32_t i = 1; i <= lv->count(); ++i) {
          ListItem& item = lv->itemAt(i - 1);
          if (!item.Selected()) continue;
          data->Files()->Add(item.Key(), Variant::missing());
          dragKeys.push_back(item.Key());
        }
        // SetData without a value announces the file-list format, whose content is the entries
        // just added to Files. The tree's GetFormat(vbCFFiles) check depends on it.
        data->SetData(Variant::missing(), Variant(vbCFFiles));
        // Both effects must be allowed here, because the tree answers with copy or move depending
        // on the keys held.
        allowed = vbDropEffectCopy | vbDropEffectMove;
      });
      handle(lv->OLECompleteDrag, [this](int32_t& effect) { completed = effect; });
    }
    if (auto* tv = dynamic_cast<TreeView*>(&c)) {
      handle(tv->NodeClick, [this](Ref<Node> node) { log.push_back("NodeClick(" + node->Key() + ")"); });
      handle(tv->Expand, [this](Ref<Node> node) { log.push_back("Expand(" + node->Key() + ")"); });
      handle(tv->Collapse, [this](Ref<Node> node) { log.push_back("Collapse(" + node->Key() + ")"); });
      handle(tv->OLEDragOver, [this, tv](Ref<DataObject> data, int32_t& effect, int16_t, int16_t shift, float x, float y,
                                         int16_t state) {
        // The state is logged as a number: 0 on entering, 2 while moving over the tree and 1 on
        // leaving.
        log.push_back("DragOver(" + std::to_string(state) + ")");
        // Set to 0 before the hit test, so each path that accepts nothing leaves 0 behind.
        dropAction = 0;
        auto node = std::dynamic_pointer_cast<Node>(tv->HitTest(x, y));
        // With no node under the pointer the cast yields null, and passing null takes the
        // highlight off the node that had it.
        tv->setDropHighlight(node.get());
        if (effect == vbDropEffectNone) return;
        if (data->GetFormat(vbCFFiles) && node) {
          // The modifier bits are tested together, so one of them is enough for a copy. This is
          // the form's own rule: the proposal that comes in treats Shift as a move.
          effect = (shift & (vbShiftMask | vbCtrlMask | vbAltMask)) != 0 ? vbDropEffectCopy : vbDropEffectMove;
          dropAction = effect;
          dropTarget = node->Key();
        } else {
          effect = vbDropEffectNone;
          dropTarget.clear();
        }
      });
      // The right button opens the node menu over the node under the pointer.
      handle(tv->MouseUp, [this, tv](int16_t button, int16_t, float x, float y) {
        if (button != vbRightButton) return;
        // Selecting comes before the menu opens, so a menu command would act on the node that was
        // clicked and not on the earlier selection. Over empty space the selection stays and the
        // menu opens all the same.
        if (auto node = std::dynamic_pointer_cast<Node>(tv->HitTest(x, y))) tv->setSelectedItem(node);
        // The call returns only when the menu has closed, so a chosen command logs its Click
        // before the "menu closed" entry that follows.
        showPopupMenu(*tv, control<Menu>("mnuNode").self(), Variant::missing(), Variant(x), Variant(y),
                      Variant::missing());
        log.push_back("menu closed");
      });
      // The drop itself does nothing but log; the target node was already recorded by the last
      // OLEDragOver.
      handle(tv->OLEDragDrop, [this](Ref<DataObject>, int32_t&, int16_t, int16_t, float, float) {
        log.push_back("DragDrop");
      });
    }
  }
  // Swapping with an empty vector returns the entries and clears the log in one step, so a test
  // can call this just to discard events raised by its own setup.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

// Not creatable by name; the fixture makes the form directly with make<frmViews>().
ZRV_CLASS(frmViews, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

// A user control that takes drops in its own code and copies what it is given.
class ctlDropArea : public UserControl {
  ZRV_OBJECT(ctlDropArea)
 public:
  // Connects to its own events instead of relying on the form, which shows that a control can
  // decide about drops by itself. Drop mode 1 is what makes the drag events reach this code.
  ctlDropArea() {
    setOLEDropMode(1);
    own_.push_back(OLEDragOver.connect(
        [this](Ref<DataObject> data, int32_t& effect, int16_t, int16_t, float x, float, int16_t state) {
          states.push_back(state);
          lastX = x;
          // Answers copy for a file list whatever keys are held, so the source hears
          // vbDropEffectCopy when the drag completes.
          effect = data->GetFormat(vbCFFiles) ? vbDropEffectCopy : vbDropEffectNone;
        }));
    own_.push_back(OLEDragDrop.connect([this](Ref<DataObject> data, int32_t&, int16_t, int16_t, float, float) {
      // The files come back as one string with the entries parted by CR LF, for example
      // "u1\r\nu3".
      dropped = data->GetData(vbCFFiles).toString();
    }));
  }
  std::vector<int16_t> states;
  // Starts at -1, a value no position inside the control has, so an event that never came is
  // noticed.
  float lastX = -1;
  std::string dropped;

 private:
  // Keeps the connections alive as long as the control. Being declared last, it is destroyed
  // first, so the handlers are cut off before the members they write to disappear.
  std::vector<ScopedConnection> own_;
};

// Creatable, because a test adds this control by its name "FormsTests.ctlDropArea". The drag and
// drop members are declared in addition to the usual user control members.
ZRV_CLASS(ctlDropArea, "FormsTests", ClassKind::Creatable, "") {
  declareUserControlMembers(c);
  declareDragDropMembers(c);
}

namespace {

using Log = std::vector<std::string>;
using namespace user;

// Calls by member name through the dispatcher, the way a late-bound caller does, so name lookup
// and argument conversion are tested along with the member itself.
Variant call(const ObjectRef& o, const char* member, std::vector<Variant> args = {}) {
  return dispatch::call(o, member, CallKind::Method, args);
}
// Reads a property that takes arguments, such as Item(key). It differs from call() only in the
// call kind.
Variant getAt(const ObjectRef& o, const char* member, std::vector<Variant> args) {
  return dispatch::call(o, member, CallKind::Get, args);
}
// A property let with an index: obj.member(index) = value.
void letAt(const ObjectRef& o, const char* member, const Variant& index, const Variant& value) {
  // The index goes first and the new value last: SubItems(1) = "100" is passed as {1, "100"}.
  std::vector<Variant> args{index, value};
  dispatch::call(o, member, CallKind::Let, args);
}

// Runs the action and turns a raised Error into its number, with 0 for success, so tables can hold
// failing and succeeding cases alike. Exceptions of other types pass through and fail the test.
int32_t errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The centre of a rectangle of the control's client area, on the screen.
POINT screenCentre(Control& c, const RECT& r) {
  // Whole-number halves: a row from y 20 to 37 gives 28. The result is in pixels, as the input
  // functions expect.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(c.window(), &p);
  return p;
}

// Shows a fresh frmViews for each test. The tests send real mouse and key input, so the form must
// be visible and its pending messages handled before the first click.
class ViewsTest : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form_ = make<frmViews>();
    form_->show();
    pump();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, possibly with a modifier still down. Releasing Shift,
    // Ctrl and Alt here keeps that key from changing the clicks and drags of the next test.
    for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) input::keyUp(vk);
    // The form goes before the base fixture tears down the environment its windows live in.
    form_.reset();
    FormTest::TearDown();
  }
  ListView& files() { return form_->control<ListView>("lvwFiles"); }
  TreeView& tree() { return form_->control<TreeView>("tvwTree"); }
  // Rows "a" ... with three sub-items, through the late-bound members as a component adds them.
  void fillFiles(const std::vector<std::string>& keys) {
    // Adds one row per key with the text "File " + key. Sub-item 1 is 100 times the length of the
    // key, as text, and sub-item 2 is "Type " + key: the key "bb" gives "File bb", "200", "Type
    // bb". The sorting test relies on these texts.
    ObjectRef items = dispatch::get(files().self(), "ListItems").toObject();
    for (const std::string& k : keys) {
      ObjectRef item = call(items, "Add", {Variant::missing(), Variant(k), Variant("File " + k)}).toObject();
      letAt(item, "SubItems", Variant(int16_t{1}), Variant(std::to_string(k.size() * 100)));
      letAt(item, "SubItems", Variant(int16_t{2}), Variant("Type " + k));
    }
  }

  Ref<frmViews> form_;
};

TEST_F(ViewsTest, KeysAreExactUniqueAndReportedByTheirNumbers) {
  fillFiles({"a", "b", "c"});
  ObjectRef items = dispatch::get(files().self(), "ListItems").toObject();
  // This reference is held through the whole test, so its Index shows how the row moves while
  // others are added and removed.
  ObjectRef b = getAt(items, "Item", {Variant("b")}).toObject();
  // The rows run in order on the same list, and later ones lean on earlier ones: adding "A" makes
  // four items, which is why position 5 is the first one past the end. An error of 0 means the
  // action must succeed.
  const struct {
    const char* what;
    std::function<void()> act;
    int32_t error;
  } cases[] = {
      {"add a duplicate key", [&] { call(items, "Add", {Variant::missing(), Variant("a"), Variant("x")}); }, 35602},
      {"a key differing in case is another key",
       [&] { call(items, "Add", {Variant::missing(), Variant("A"), Variant("upper")}); }, 0},
      {"let a key in use", [&] { dispatch::let(b, "Key", Variant("c")); }, 35602},
      {"let its own key again", [&] { dispatch::let(b, "Key", Variant("b")); }, 0},
      {"a missing key", [&] { getAt(items, "Item", {Variant("zz")}); }, 35601},
      {"a key in another case", [&] { getAt(items, "Item", {Variant("B")}); }, 35601},
      {"position 0", [&] { getAt(items, "Item", {Variant(0)}); }, 35601},
      {"past the end", [&] { getAt(items, "Item", {Variant(5)}); }, 35601},
      {"add past the end", [&] { call(items, "Add", {Variant(9), Variant("n"), Variant("x")}); }, 35601},
      {"remove a missing key", [&] { call(items, "Remove", {Variant("zz")}); }, 35601},
      {"an unknown member", [&] { dispatch::get(b, "Caption"); }, 438},
      {"a column key in use",
       [&] {
         ObjectRef cols = dispatch::get(files().self(), "ColumnHeaders").toObject();
         // Giving the first column the key "k" succeeds; only the second let clashes and raises
         // the number the case expects.
         dispatch::let(getAt(cols, "Item", {Variant(1)}).toObject(), "Key", Variant("k"));
         dispatch::let(getAt(cols, "Item", {Variant(2)}).toObject(), "Key", Variant("k"));
       },
       35602},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.act), c.error) << c.what;
  // Three rows from fillFiles plus "A". The refused adds must not have left a row behind.
  EXPECT_EQ(dispatch::get(items, "Count").toLong(), 4);
  EXPECT_EQ(getAt(items, "Item", {Variant("A")}).toObject()->typeName(), "ListItem");
  EXPECT_EQ(dispatch::get(getAt(items, "Item", {Variant("A")}).toObject(), "Index").toLong(), 4);
  // A removed key is free again, and the positions after it close up.
  call(items, "Remove", {Variant("a")});
  // "b" stood second; with "a" gone it is first. Adding "a" again before position 1 pushes it back
  // to 2.
  EXPECT_EQ(dispatch::get(b, "Index").toLong(), 1);
  EXPECT_EQ(errorOf([&] { call(items, "Add", {Variant(1), Variant("a"), Variant("again")}); }), 0);
  EXPECT_EQ(dispatch::get(b, "Index").toLong(), 2);
}

// Moving a row's contents one place up the way the list tools do: keys exchanged through
// temporary keys (a direct exchange would clash), the sub-items padded to the same count and their
// keys exchanged the same way.
TEST_F(ViewsTest, KeysExchangeThroughTemporaryKeys) {
  // Two rows with the keys "first" and "second" at positions 1 and 2. References to both are taken
  // by position, because the keys are about to change.
  fillFiles({"first", "second"});
  ObjectRef items = dispatch::get(files().self(), "ListItems").toObject();
  ObjectRef a = getAt(items, "Item", {Variant(1)}).toObject();
  ObjectRef b = getAt(items, "Item", {Variant(2)}).toObject();
  ObjectRef subsA = dispatch::get(a, "ListSubItems").toObject();
  ObjectRef subsB = dispatch::get(b, "ListSubItems").toObject();
  call(subsA, "Add");  // a third sub-item on one row only
  EXPECT_EQ(dispatch::get(subsA, "count").toLong(), 3);
  dispatch::let(getAt(subsA, "Item", {Variant(1)}).toObject(), "Key", Variant("size"));
  dispatch::let(getAt(subsB, "Item", {Variant(1)}).toObject(), "Key", Variant("size"));  // per row: no clash
  // Within one row the key must be unique, so a second "size" on the same row is refused, while
  // the other row could use it freely.
  EXPECT_EQ(errorOf([&] { dispatch::let(getAt(subsA, "Item", {Variant(2)}).toObject(), "Key", Variant("size")); }),
            35602);

  // The refused let must leave the old key in place, since the exchange below reads both keys
  // afterwards and needs "first" and "second".
  EXPECT_EQ(errorOf([&] { dispatch::let(a, "Key", Variant("second")); }), 35602);
  const std::string keyA = dispatch::get(a, "Key").toString();
  const std::string keyB = dispatch::get(b, "Key").toString();
  // Both rows leave their real keys before either takes the other's: a goes from "first" to a
  // temporary key and then to "second", b from "second" to a temporary key and then to "first". At
  // no moment do two rows hold the same key.
  dispatch::let(a, "Key", Variant("SWAP-KEY-1:{1}"));
  dispatch::let(b, "Key", Variant("SWAP-KEY-1:{2}"));
  dispatch::let(a, "Key", Variant(keyB));
  dispatch::let(b, "Key", Variant(keyA));
  while (dispatch::get(subsB, "count").toLong() < dispatch::get(subsA, "count").toLong()) call(subsB, "add");
  for (const char* member : {"Text", "Tag"}) {
    // A copy of the old value is kept, because the next line overwrites it on a.
    const Variant ta = dispatch::get(a, member);
    dispatch::let(a, member, dispatch::get(b, member));
    dispatch::let(b, member, ta);
  }
  // The rows kept their places while the keys moved, so "first" is now found at position 2. Row a
  // carries the key "second" and has also received the text "File second".
  EXPECT_EQ(dispatch::get(getAt(items, "Item", {Variant("first")}).toObject(), "Index").toLong(), 2);
  EXPECT_EQ(dispatch::get(getAt(items, "Item", {Variant("second")}).toObject(), "Text").toString(), "File second");
  EXPECT_EQ(dispatch::get(subsB, "count").toLong(), 3);
  EXPECT_EQ(getAt(getAt(subsB, "Item", {Variant("size")}).toObject(), "Index", {}).toLong(), 1);
  // Selecting the moved row by code raises nothing.
  dispatch::set(files().self(), "SelectedItem", b);
  // Identity is compared, not keys: the list must return the very object that was set.
  EXPECT_TRUE(same(dispatch::get(files().self(), "SelectedItem").toObject(), b));
  EXPECT_EQ(form_->take(), Log{});
}

TEST_F(ViewsTest, SortsByAColumnWithoutRegardToCaseAndKeepsEqualRowsInOrder) {
  // SortKey 0 sorts by the row's own text and SortKey n by sub-item n. The cases must stay in this
  // order, because the third one checks the order the second one leaves. That order is c, bb, B,
  // A2, a. By sub-item 1 the one-letter keys all have "100", so c, B, a come first in that order,
  // followed by bb and A2 with "200".
  ListView& lv = files();
  fillFiles({"c", "B", "a", "bb", "A2"});
  // Sub-item 1 holds 100 x the key's length: "100" for one letter, "200" for two.
  const struct {
    int16_t key;
    int16_t order;
    Log keys;
  } cases[] = {
      {0, lvwAscending, {"a", "A2", "B", "bb", "c"}},
      {0, lvwDescending, {"c", "bb", "B", "A2", "a"}},
      {1, lvwAscending, {"c", "B", "a", "bb", "A2"}},  // stable: equal texts keep the order of the sort before
      {2, lvwDescending, {"c", "bb", "B", "A2", "a"}},
  };
  // Sorting is switched on once; from here on changing the key or the order has to rearrange the
  // rows without a further call.
  lv.setSorted(true);
  for (const auto& c : cases) {
    lv.setSortKey(c.key);
    lv.setSortOrder(c.order);
    Log got;
    for (int32_t i = 0; i < lv.count(); ++i) got.push_back(lv.itemAt(i).Key());
    EXPECT_EQ(got, c.keys) << "SortKey " << c.key << " SortOrder " << c.order;
    // The position stored in the item must follow the sort as well, not just the order in which
    // rows are shown.
    EXPECT_EQ(lv.ListItemsObject()->Item(Variant(c.keys.front()))->Index(), 1);
  }
  // A new row takes its place at once.
  lv.setSortKey(0);
  lv.setSortOrder(lvwAscending);
  lv.ListItemsObject()->Add(Variant::missing(), Variant("ab"), Variant("File ab"), Variant::missing(), Variant::missing());
  EXPECT_EQ(lv.ListItemsObject()->Item(Variant("ab"))->Index(), 3);  // after "File A2": '2' sorts before 'b'
}

TEST_F(ViewsTest, UsersClickRowsTicksAndColumnsAndHandlersMayTakeATickBack) {
  ListView& lv = files();
  fillFiles({"a", "b", "locked"});
  // Setting the key arms the ItemCheck handler, which then flips the tick of that row back each
  // time.
  form_->lockedKey = "locked";
  form_->take();
  // Run in order: the first case ticks "a" and the last one unticks it again, so they cannot be
  // exchanged.
  const struct {
    const char* key;
    bool checkedAfter;
    const char* logged;
  } ticks[] = {
      {"a", true, "lvwFiles_ItemCheck(a,1)"},
      {"locked", false, "lvwFiles_ItemCheck(locked,1)"},  // the handler clears it again
      {"a", false, "lvwFiles_ItemCheck(a,0)"},
  };
  for (const auto& t : ticks) {
    ListItem& item = *lv.ListItemsObject()->Item(Variant(t.key));
    // checkRect is in client pixels of the list; the click needs screen positions.
    const POINT p = screenCentre(lv, lv.checkRect(item));
    input::click(p.x, p.y);
    pump();
    EXPECT_EQ(item.Checked(), t.checkedAfter) << t.key;
    const Log got = form_->take();
    // Stops here on an empty log, since front() of an empty vector is undefined.
    ASSERT_FALSE(got.empty()) << t.key;
    // Only the first entry is compared, so whatever the click logs after the ItemCheck does not
    // matter here.
    EXPECT_EQ(got.front(), t.logged);
  }
  // A click on a row's text selects it: ItemClick, then Click.
  ListItem& b = *lv.ListItemsObject()->Item(Variant("b"));
  RECT r = lv.itemRect(b);
  // Moving the left edge by 40 moves the centre 20 pixels to the right.
  r.left += 40;
  const POINT p = screenCentre(lv, r);
  input::click(p.x, p.y);
  pump();
  EXPECT_EQ(form_->take(), (Log{"lvwFiles_ItemClick(b)", "lvwFiles_Click"}));
  EXPECT_TRUE(b.Selected());
  EXPECT_TRUE(same(lv.SelectedItem(), b.shared_from_this()));
  // Keys move the selection; setting SelectedItem by code does not click.
  TestDriver::keys("{DOWN}");
  // From "b" the Down key goes to the third row, "locked". A selection by key reports ItemClick
  // but no Click.
  EXPECT_EQ(form_->take(), (Log{"lvwFiles_ItemClick(locked)"}));
  lv.setSelectedItem(lv.ListItemsObject()->Item(Variant("a")));
  // Without multiple selection, selecting "a" by code must release the row that was selected
  // before.
  EXPECT_FALSE(b.Selected());
  EXPECT_EQ(form_->take(), Log{});
  // The header reports the column.
  TestDriver::clickAt("frmViews.lvwFiles", 140, 8);
  // The click is 140 pixels from the left. The Name column is 2000 twips, 133 whole pixels, and
  // Size the next 80, so the point lies just inside Size.
  EXPECT_EQ(form_->take(), (Log{"lvwFiles_ColumnClick(Size)"}));
}

TEST_F(ViewsTest, HitTestAndColumnWidthsUseTwipsAsTheControlKeepsThem) {
  ListView& lv = files();
  fillFiles({"a", "b"});
  ListItem& b = *lv.ListItemsObject()->Item(Variant("b"));
  const RECT r = lv.itemRect(b);
  // Twips per pixel at 96 dots per inch: 1440 / 96 = 15.
  const float tpp = 15;
  // Points are taken from the rectangle of "b": 3 pixels below its top edge is still "b", 3 above
  // it is "a", the row before. 40 pixels below the last row there is nothing, and 5 pixels from
  // the top of the control lies the header, which is no row.
  const struct {
    float x, y;
    const char* key;  // nullptr: Nothing
  } hits[] = {
      {static_cast<float>(r.left + 30) * tpp, static_cast<float>(r.top + 3) * tpp, "b"},
      {static_cast<float>(r.left + 30) * tpp, static_cast<float>(r.top - 3) * tpp, "a"},
      {static_cast<float>(r.left + 30) * tpp, static_cast<float>(r.bottom + 40) * tpp, nullptr},
      {30 * tpp, 5 * tpp, nullptr},  // the header
  };
  for (const auto& h : hits) {
    // The call goes through the dispatcher, so a miss must arrive as an object Variant holding
    // Nothing.
    const Variant got = call(lv.self(), "HitTest", {Variant(h.x), Variant(h.y)});
    if (h.key == nullptr) {
      EXPECT_TRUE(got.isNothing()) << h.x << "," << h.y;
    } else {
      // An ASSERT, because the next line reads a member of the object.
      ASSERT_TRUE(got.isObject() && !got.isNothing()) << h.key;
      EXPECT_EQ(dispatch::get(got.toObject(), "Key").toString(), h.key);
    }
  }
  // A width in twips becomes whole pixels and reads back as such.
  Ref<ColumnHeader> col = lv.ColumnHeadersObject()->Item(Variant(1));
  // Widths round to the nearest whole pixel: 2000 / 15 = 133.3 becomes 133 pixels, or 1995 twips;
  // 1000 / 15 = 66.7 becomes 67 pixels, or 1005. 15 twips are exactly one pixel and 0 stays 0.
  const struct {
    float set, read;
  } widths[] = {{2000, 1995}, {1000, 1005}, {15, 15}, {0, 0}};
  for (const auto& w : widths) {
    col->setWidth(w.set);
    EXPECT_FLOAT_EQ(col->Width(), w.read) << w.set;
  }
  EXPECT_EQ(errorOf([&] { col->setWidth(-1); }), 380);
  // The loop above ended by setting the first column to 0, and the refused -1 changed nothing. The
  // third column therefore starts right after the second, which is 1200 twips wide.
  EXPECT_FLOAT_EQ(lv.ColumnHeadersObject()->Item(Variant(3))->Left(), 0 + 1200);
  // The first row shown follows EnsureVisible.
  for (int i = 0; i < 40; ++i)
    lv.ListItemsObject()->Add(Variant::missing(), Variant("r" + std::to_string(i)), Variant("row"), Variant::missing(),
                              Variant::missing());
  Ref<ListItem> last = lv.ListItemsObject()->Item(Variant("r39"));
  EXPECT_EQ(std::dynamic_pointer_cast<ListItem>(lv.GetFirstVisible())->Key(), "a");
  last->EnsureVisible();
  // Bringing the last of 42 rows into view must have scrolled "a" away from the top.
  EXPECT_NE(std::dynamic_pointer_cast<ListItem>(lv.GetFirstVisible())->Key(), "a");
  EXPECT_NE(lv.itemRect(*last).bottom, 0);
}

TEST_F(ViewsTest, ControlsAreMadeByNameAndCheckListsCloneTheirTemplate) {
  // The names are those a caller passes to Controls.Add. The last row shows that the short name
  // without a library works too.
  const struct {
    const char* progId;
    const char* typeName;
  } made[] = {{"MSComctlLib.ListView", "ListView"},
              {"MSComctlLib.TreeView", "TreeView"},
              {"MSComDlg.CommonDialog", "CommonDialog"},
              {"ListView", "ListView"}};
  int n = 0;
  for (const auto& m : made) {
    ObjectRef controls = dispatch::get(form_->self(), "Controls").toObject();
    // Gives dyn0, dyn1 and so on, since each control on the form needs a name of its own.
    const std::string name = "dyn" + std::to_string(n++);
    ObjectRef c = call(controls, "Add", {Variant(m.progId), Variant(name)}).toObject();
    EXPECT_EQ(c->typeName(), m.typeName) << m.progId;
    // The new control must also be reachable by its path, and as the same object.
    EXPECT_EQ(TestDriver::find("frmViews." + name), c.get());
  }
  // A check-list element cloned from the invisible design-time template keeps its columns, view
  // and check boxes.
  Control& e = form_->loadElement("dyn_Checklist", 1);
  // A cast to a reference throws if the clone is of another class, so the test fails here and not
  // on a bad pointer later.
  auto& clone = dynamic_cast<ListView&>(e);
  EXPECT_EQ(clone.View(), lvwReport);
  EXPECT_TRUE(clone.Checkboxes());
  ASSERT_EQ(clone.ColumnHeadersObject()->Count(), 1);
  EXPECT_EQ(clone.ColumnHeadersObject()->Item(Variant(1))->Text(), "Name");
  // The clone takes over the template's Visible = False, so a caller has to show it. It starts
  // with no rows.
  EXPECT_FALSE(clone.Visible());
  EXPECT_EQ(clone.ListItemsObject()->Count(), 0);
}

TEST_F(ViewsTest, TreeNodesGoWhereTheirRelationshipSays) {
  Ref<Nodes> nodes = tree().NodesObject();
  const Variant none = Variant::missing();
  // Without a relative and a relationship a node becomes a root, placed after the roots already
  // there.
  nodes->Add(none, none, Variant("r1"), Variant("Root 1"), none, none);
  nodes->Add(none, none, Variant("r2"), Variant("Root 2"), none, none);
  // Each row builds on the tree left by the rows above it. Under r1 come c1, then c3 behind it; c2
  // goes before c3, giving c1 c2 c3; c0 goes first and c4 last on the level of the node named.
  // tvwNext on the root r1 makes another root between r1 and r2.
  const struct {
    const char* relative;
    int16_t relationship;
    const char* key;
    const char* parent;  // "" a root
    const char* siblings;  // the keys at that level after the add
  } adds[] = {
      {"r1", tvwChild, "c1", "r1", "c1"},
      {"r1", tvwChild, "c3", "r1", "c1 c3"},
      {"c3", tvwPrevious, "c2", "r1", "c1 c2 c3"},
      {"c1", tvwFirst, "c0", "r1", "c0 c1 c2 c3"},
      {"c2", tvwLast, "c4", "r1", "c0 c1 c2 c3 c4"},
      {"r1", tvwNext, "r1b", "", "r1 r1b r2"},
      {"c2", tvwChild, "g1", "c2", "g1"},
  };
  for (const auto& a : adds) {
    Ref<Node> n = nodes->Add(Variant(a.relative), Variant(a.relationship), Variant(a.key), Variant(a.key), none, none);
    Node* parent = n->parentNode();
    // A root has no parent node; it is compared as the empty string used in the table.
    EXPECT_EQ(parent != nullptr ? parent->Key() : "", a.parent) << a.key;
    std::string keys;
    for (Node* s : n->siblings()) keys += (keys.empty() ? "" : " ") + s->Key();
    EXPECT_EQ(keys, a.siblings) << a.key;
  }
  // The failing calls must leave the tree untouched, because the checks after this table go on
  // with the same nodes. Relationships run from 0 to 4, where 4 is tvwChild, so 5 is the first
  // invalid one. Looking up "C1" fails because keys are compared with regard to case.
  const struct {
    const char* what;
    std::function<void()> act;
    int32_t error;
  } errors[] = {
      {"duplicate key", [&] { nodes->Add(none, none, Variant("c1"), Variant("x"), none, none); }, 35602},
      {"key let in use", [&] { nodes->Item(Variant("c1"))->setKey("c2"); }, 35602},
      {"missing relative", [&] { nodes->Add(Variant("zz"), Variant(int16_t{4}), none, Variant("x"), none, none); }, 35601},
      {"missing key", [&] { nodes->Item(Variant("C1")); }, 35601},
      {"index 0", [&] { nodes->Item(Variant(0)); }, 35601},
      {"relationship 5", [&] { nodes->Add(Variant("r1"), Variant(int16_t{5}), none, Variant("x"), none, none); }, 380},
  };
  for (const auto& e : errors) EXPECT_EQ(errorOf(e.act), e.error) << e.what;
  // The path joins texts, not keys, with a backslash: r1 shows as "Root 1", while the other two
  // nodes were given their keys as texts.
  EXPECT_EQ(nodes->Item(Variant("g1"))->FullPath(), "Root 1\\c2\\g1");
  // Removing a node takes its children; their keys are free again and the indexes close up.
  const int32_t before = nodes->Count();
  // Held across the removal in order to read its Index afterwards.
  Ref<Node> r2 = nodes->Item(Variant("r2"));
  nodes->Remove(Variant("c2"));
  // c2 and its only child g1 are gone, hence two fewer.
  EXPECT_EQ(nodes->Count(), before - 2);
  EXPECT_EQ(errorOf([&] { nodes->Item(Variant("g1")); }), 35601);
  // Index follows the order of adding, not the place in the tree: r2 was added second, before c2,
  // so removing c2 does not move it.
  EXPECT_EQ(r2->Index(), 2);
  EXPECT_EQ(errorOf([&] { nodes->Add(Variant("r2"), Variant(int16_t{4}), Variant("g1"), Variant("again"), none, none); }), 0);

  // A sorted level keeps its nodes in the order of their texts, whatever the relationship.
  Ref<Node> r1 = nodes->Item(Variant("r1"));
  // From here on the relationship still picks the level but no longer the place: "zeta" is added
  // with tvwFirst and yet ends last, and "Alpha" moves to the front. c2 is absent because it was
  // removed above.
  r1->setSorted(true);
  nodes->Add(Variant("c1"), Variant(int16_t{tvwFirst}), Variant("cz"), Variant("zeta"), none, none);
  nodes->Add(Variant("r1"), Variant(int16_t{tvwChild}), Variant("ca"), Variant("Alpha"), none, none);
  std::string order;
  for (Node* c : r1->childNodes()) order += (order.empty() ? "" : " ") + c->Text();
  EXPECT_EQ(order, "Alpha c0 c1 c3 c4 zeta");
}

TEST_F(ViewsTest, TreeClicksSelectExpandAndCollapse) {
  TreeView& t = tree();
  Ref<Nodes> nodes = t.NodesObject();
  const Variant none = Variant::missing();
  nodes->Add(none, none, Variant("root"), Variant("Root"), none, none);
  // Relationship 4 is tvwChild. The root starts collapsed, so a and b are not yet shown.
  for (const char* k : {"a", "b"}) nodes->Add(Variant("root"), Variant(int16_t{4}), Variant(k), Variant(k), none, none);
  form_->take();
  Ref<Node> root = nodes->Item(Variant("root"));
  RECT r = t.nodeRect(*root);
  // The plus box sits in the first indentation of the row (LineStyle 1 indents the roots).
  POINT plus{r.left + 9, (r.top + r.bottom) / 2};
  ClientToScreen(t.window(), &plus);
  input::click(plus.x, plus.y);
  pump();
  EXPECT_TRUE(root->Expanded());
  // The plus box expands the node without selecting it, so there is no NodeClick, only Expand and
  // then the control's Click.
  EXPECT_EQ(form_->take(), (Log{"Expand(root)", "tvwTree_Click"}));
  Ref<Node> b = nodes->Item(Variant("b"));
  // The rectangle of "b" can be taken only now that its parent is expanded and the row is shown.
  r = t.nodeRect(*b);
  // Moves the point to the right, past the indentation, so that the click meets the node itself.
  r.left += 30;
  const POINT onB = screenCentre(t, r);
  input::click(onB.x, onB.y);
  pump();
  EXPECT_TRUE(b->Selected());
  EXPECT_EQ(form_->take(), (Log{"NodeClick(b)", "tvwTree_Click"}));
  const Variant hit =
      call(t.self(), "HitTest", {Variant(static_cast<float>(r.left + 5) * 15), Variant(static_cast<float>(r.top + 2) * 15)});
  EXPECT_TRUE(same(hit.toObject(), b));
  // On a child the Left key goes to the parent, which reports NodeClick(root); on the expanded
  // parent it collapses. Keys raise no Click.
  TestDriver::keys("{LEFT}{LEFT}");  // to the parent, then collapse it
  EXPECT_EQ(form_->take(), (Log{"NodeClick(root)", "Collapse(root)"}));
  EXPECT_FALSE(root->Expanded());
  // By code: no events.
  t.setSelectedItem(nodes->Item(Variant("a")));
  // Selecting a hidden child by code opens its parent to show it, and even that expansion raises
  // no event.
  EXPECT_TRUE(root->Expanded());
  EXPECT_EQ(form_->take(), Log{});
}

TEST_F(ViewsTest, TheRightButtonOnANodeOpensItsContextMenu) {
  TreeView& t = tree();
  Ref<Nodes> nodes = t.NodesObject();
  // Two nodes, so that a click on the second proves the selection comes from the pointer and not
  // from a default.
  for (const char* k : {"n1", "n2"})
    nodes->Add(Variant::missing(), Variant::missing(), Variant(k), Variant(k), Variant::missing(), Variant::missing());
  form_->take();
  RECT r = t.nodeRect(*nodes->Item(Variant("n2")));
  r.left += 30;
  const POINT p = screenCentre(t, r);
  TestDriver d;
  // The step has to be queued before the click, because the click opens the menu and does not
  // return until it is closed. "#32768" is the window class of popup menus. The first Down reaches
  // Open, the second Delete, and Return chooses it.
  d.when([] { return FindWindowA("#32768", nullptr) != 0; }, [] {
    input::pressKey(VK_DOWN);
    input::pressKey(VK_DOWN);
    input::pressKey(VK_RETURN);
  });
  // The last argument picks the right button.
  input::click(p.x, p.y, 1);
  pump();
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(nodes->Item(Variant("n2"))->Selected());
  const Log log = form_->take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "menu closed");
  // The command is searched for instead of compared at a fixed place, as other events may be
  // logged around it.
  EXPECT_NE(std::find(log.begin(), log.end(), "mnuNodeDelete_Click"), log.end());
}

// A drag of the selected rows from the list onto a tree node: the effect follows Shift, Ctrl and
// Alt, and the list hears the last effect when the drag completes.
TEST_F(ViewsTest, DragFromListToTreeFollowsTheKeysAndCompletesOnTheSource) {
  // Each round selects u2, presses on its row and drags to a node or to empty space. The driver's
  // steps run inside the drag loop, which holds up the test's own code until the button is
  // released.
  ListView& lv = files();
  fillFiles({"u1", "u2"});
  Ref<Nodes> nodes = tree().NodesObject();
  nodes->Add(Variant::missing(), Variant::missing(), Variant("K1"), Variant("Container 1"), Variant::missing(),
             Variant::missing());
  nodes->Add(Variant::missing(), Variant::missing(), Variant("K2"), Variant("Container 2"), Variant::missing(),
             Variant::missing());
  // The first case moves because no key is held; each of the three modifiers turns the same drag
  // into a copy. Off a node nothing is accepted.
  const struct {
    UINT key;  // 0: none
    bool onNode;
    int32_t effect;
  } drags[] = {
      {0, true, vbDropEffectMove},
      {VK_SHIFT, true, vbDropEffectCopy},
      {VK_CONTROL, true, vbDropEffectCopy},
      {VK_MENU, true, vbDropEffectCopy},
      {0, false, vbDropEffectNone},  // released on empty tree space
  };
  int round = 0;
  for (const auto& d : drags) {
    ++round;
    // Log and result are cleared, so that a round cannot pass on what the one before it left.
    form_->take();
    form_->completed = -1;
    lv.setSelectedItem(lv.ListItemsObject()->Item(Variant("u2")));
    const RECT row = lv.itemRect(*lv.ListItemsObject()->Item(Variant("u2")));
    // The rectangle for empty space lies below the two nodes of the tree.
    const RECT target = d.onNode ? tree().nodeRect(*nodes->Item(Variant("K2"))) : RECT{40, 150, 60, 160};
    // Each round presses somewhere else, so two rounds never make a double click.
    POINT start = screenCentre(lv, RECT{row.left + 20 + 10 * round, row.top, row.left + 40 + 10 * round, row.bottom});
    POINT over = screenCentre(tree(), RECT{target.left + 20, target.top, target.left + 40, target.bottom});
    // The steps are queued before the press. They run one after the other, each once its condition
    // holds.
    TestDriver driver;
    // The modifier goes down only when the drag is running, so pressing on the row and selecting
    // it happen without a key, as a plain click would.
    driver.when([] { return drag::active(); }, [&] {
      if (d.key != 0) input::keyDown(d.key);
      input::mouseMove(over.x, over.y);
    });
    // A second, small move over the same target is what yields DragOver(2) after the entering
    // DragOver(0).
    driver.when([] { return true; }, [&] { input::mouseMove(over.x + 2, over.y); });
    // The button is released before the key. The other way round, the effect would be worked out
    // again without the modifier and a copy would become a move.
    driver.when([] { return true; }, [&] {
      input::mouseUp(0);
      if (d.key != 0) input::keyUp(d.key);
    });
    input::mouseMove(start.x, start.y);
    input::mouseDown(0);
    // 12 pixels are enough for the list to take the movement as a drag and not as a click.
    input::mouseMove(start.x + 12, start.y);  // the list starts the drag; returns when it ended
    pump();
    EXPECT_TRUE(driver.finished()) << driver.failures();
    EXPECT_EQ(form_->completed, d.effect) << d.key;
    EXPECT_EQ(form_->dragKeys, Log{"u2"});
    const Log log = form_->take();
    if (d.onNode) {
      EXPECT_EQ(form_->dropTarget, "K2");
      EXPECT_EQ(log, (Log{"lvwFiles_ItemClick(u2)", "DragOver(0)", "DragOver(2)", "DragDrop"})) << d.key;
    } else {
      EXPECT_EQ(form_->dropAction, 0);
      // Since the last effect was none, the release ends in a leave, DragOver(1), and no DragDrop
      // follows.
      EXPECT_EQ(log, (Log{"lvwFiles_ItemClick(u2)", "DragOver(0)", "DragOver(2)", "DragOver(1)"}));
    }
    EXPECT_FALSE(drag::active());
  }
}

TEST_F(ViewsTest, UserControlsTakeDropsInTheirOwnCode) {
  ListView& lv = files();
  fillFiles({"u1", "u2", "u3"});
  // Added by its registered name, as the form adds controls at run time; the cast gives access to
  // what the control recorded.
  auto& area = dynamic_cast<ctlDropArea&>(form_->addControl("FormsTests.ctlDropArea", "ctlDrop"));
  area.setTwipRect(8760, 120, 3000, 2700);
  area.setVisible(true);
  pump();
  // u1 is selected first and multiple selection switched on before u3 is added; in single
  // selection u3 would have replaced u1.
  lv.ListItemsObject()->Item(Variant("u1"))->setSelected(true);
  lv.setMultiSelect(true);
  lv.ListItemsObject()->Item(Variant("u3"))->setSelected(true);
  // The press is on u3, which is already selected, so both rows stay selected and travel together.
  const RECT row = lv.itemRect(*lv.ListItemsObject()->Item(Variant("u3")));
  const POINT start = screenCentre(lv, RECT{row.left + 30, row.top, row.left + 50, row.bottom});
  POINT over{40, 40};
  ClientToScreen(area.window(), &over);
  TestDriver driver;
  driver.when([] { return drag::active(); }, [&] { input::mouseMove(over.x, over.y); });
  driver.when([] { return true; }, [&] { input::mouseUp(0); });
  input::mouseMove(start.x, start.y);
  input::mouseDown(0);
  input::mouseMove(start.x + 12, start.y);
  pump();
  EXPECT_TRUE(driver.finished()) << driver.failures();
  // One move and then the release, with no second move as in the tree test, so the control sees
  // just the entering state.
  EXPECT_EQ(area.states, (std::vector<int16_t>{vbEnter}));
  // The pointer was put 40 pixels from the left edge of the client area: 40 x 15 = 600 twips.
  EXPECT_FLOAT_EQ(area.lastX, 40 * 15);  // the control's own scale: twips from its left edge
  EXPECT_EQ(area.dropped, "u1\r\nu3");
  EXPECT_EQ(form_->completed, vbDropEffectCopy);
  EXPECT_EQ(form_->dragKeys, (Log{"u1", "u3"}));
}

TEST_F(ViewsTest, DataObjectCarriesKeysInTheFileListFormatOnly) {
  auto data = make<DataObject>();
  // A new object holds no format, and asking for the data anyway raises 461.
  EXPECT_FALSE(data->GetFormat(vbCFFiles));
  EXPECT_EQ(errorOf([&] { data->GetData(vbCFFiles); }), 461);
  // One entry is added by name and one directly, to show that both reach the same list.
  call(dispatch::get(data, "Files").toObject(), "Add", {Variant("ID1")});
  data->Files()->Add("ID2", Variant::missing());
  // Adding files is followed by SetData without a value, which makes the format available. 15 is
  // the number of vbCFFiles.
  call(data, "SetData", {Variant::missing(), Variant(vbCFFiles)});
  EXPECT_TRUE(call(data, "GetFormat", {Variant(15)}).toBool());
  EXPECT_EQ(data->GetData(vbCFFiles).toString(), "ID1\r\nID2");
  // Leaving out the value is accepted for the file list above, but format 2 without one is refused
  // with 460.
  EXPECT_EQ(errorOf([&] { data->SetData(Variant::missing(), Variant(int16_t{2})); }), 460);
  data->Clear();
  EXPECT_FALSE(data->GetFormat(vbCFFiles));
  // Allowed 3 is copy (1) plus move (2). Without keys a move is proposed, with Ctrl a copy, with
  // Shift a move. When only copy is allowed, copy is proposed even with Shift, and when nothing is
  // allowed the answer is 0.
  const struct {
    int16_t shift;
    int32_t allowed, proposed;
  } proposals[] = {{0, 3, 2}, {vbCtrlMask, 3, 1}, {vbShiftMask, 3, 2}, {0, 1, 1}, {vbShiftMask, 1, 1}, {0, 0, 0}};
  for (const auto& p : proposals) EXPECT_EQ(drag::proposedEffect(p.allowed, p.shift), p.proposed);
}

// Adds a drive Q: that leads into a temporary folder, so the dialog can work with fixed paths such
// as Q:\Data\notes.log wherever the test runs.
class CommonDialogTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    path::setDrive('Q', dir_.path().string(), path::kFixed, "SCRATCH");
    std::filesystem::create_directories(dir_.file("Data"));
    std::filesystem::create_directories(dir_.file("Data/Sub"));
    // Each temporary stream writes one character and closes the file at the end of the statement,
    // so the files exist before a dialog lists them.
    for (const char* name : {"Data/report.txt", "Data/notes.log", "Data/old.txt"}) std::ofstream(dir_.file(name)) << "x";
  }
  void TearDown() override {
    ViewsTest::TearDown();
    // The drive table outlives the fixture, so it is put back for the tests that follow. The form
    // is gone by then.
    path::resetDrives();
  }
  CommonDialog& dialog() { return form_->control<CommonDialog>("dlgFile"); }
  // Destroyed with the fixture object, after TearDown, so the folder is still there while the form
  // closes.
  test::TempFolder dir_;
};

TEST_F(CommonDialogTest, CancelRaises32755OnlyWithCancelErrorAndKeepsTheName) {
  for (bool cancelError : {true, false}) {
    CommonDialog& d = dialog();
    d.setFileName("Q:\\Data\\keep.txt");
    d.setCancelError(cancelError);
    TestDriver driver;
    // Must be set up before ShowOpen, which does not return until the dialog is closed.
    driver.whenModal(kCommonDialogFormName, [&](Form&) { TestDriver::click("CommonDialogForm.cmdCancel"); });
    const int32_t error = errorOf([&] { call(d.self(), "ShowOpen"); });
    EXPECT_TRUE(driver.finished()) << driver.failures();
    // With CancelError off, cancelling looks like success to the caller; the unchanged name is
    // then the only thing to check.
    EXPECT_EQ(error, cancelError ? 32755 : 0);
    EXPECT_EQ(d.FileName(), "Q:\\Data\\keep.txt");
  }
}

TEST_F(CommonDialogTest, ChoosesFilesThroughFilterFolderAndDefaultExtension) {
  CommonDialog& d = dialog();
  d.setInitDir("Q:\\Data");
  d.setFilter("Text files (*.txt)|*.txt|Logs|*.log|All files|*.*");
  // Filters are counted from 1, so 2 selects "Logs" with *.log.
  d.setFilterIndex(2);
  d.setDefaultExt("txt");
  d.setDialogTitle("Pick one");
  // "new" gets the default extension and becomes new.txt in the initial folder. "report" becomes
  // report.txt, which exists, so the overwrite question appears and Yes accepts it. Answering No,
  // or OK to the message about the missing file, leads back to the dialog, which the test then
  // cancels.
  const struct {
    bool save;
    int32_t flags;
    const char* typed;
    int16_t overwriteAnswer;  // 0: no question expected
    const char* fileName;     // "" cancelled by the test
  } cases[] = {
      {false, 0, "notes.log", 0, "Q:\\Data\\notes.log"},
      {true, 0, "new", 0, "Q:\\Data\\new.txt"},
      {true, cdlOFNOverwritePrompt, "report", vbYes, "Q:\\Data\\report.txt"},
      {true, cdlOFNOverwritePrompt, "old.txt", vbNo, ""},
      {false, cdlOFNFileMustExist, "missing.txt", vbOK, ""},
  };
  for (const auto& c : cases) {
    d.setFlags(c.flags);
    // Cancelling keeps the earlier name, so it is emptied here; otherwise a cancelled case would
    // show the file of the case before.
    d.setFileName("");
    TestDriver driver;
    Log shown;
    // The caption and file list are recorded before typing, so they show what the initial folder
    // and filter alone produce.
    driver.whenModal(kCommonDialogFormName, [&](Form& f) {
      shown.push_back(f.Caption());
      for (int i = 0; i < f.control<FileListBox>("filFiles").ListCount(); ++i)
        shown.push_back(f.control<FileListBox>("filFiles").List(static_cast<int16_t>(i)));
      TestDriver::type("CommonDialogForm.txtFileName", c.typed);
      TestDriver::click("CommonDialogForm.cmdOK");
    });
    // Queued after the typing step and before the cancel step, which is the order in which the
    // windows appear.
    if (c.overwriteAnswer != 0) driver.answerMsgBox(c.overwriteAnswer);
    if (std::string(c.fileName).empty())
      driver.whenModal(kCommonDialogFormName, [&](Form&) { TestDriver::click("CommonDialogForm.cmdCancel"); });
    if (c.save) {
      d.ShowSave();
    } else {
      d.ShowOpen();
    }
    EXPECT_TRUE(driver.finished()) << c.typed << ": " << driver.failures();
    EXPECT_EQ(d.FileName(), c.fileName) << c.typed;
    // The caption occurs once even when the dialog is used a second time, because the cancelling
    // step records nothing. report.txt and old.txt are hidden by the filter.
    EXPECT_EQ(shown, (Log{"Pick one", "notes.log"})) << c.typed;  // the second filter shows the logs
  }
  EXPECT_EQ(d.FilterIndex(), 2);
  d.setFileName("Q:\\Data\\notes.log");
  EXPECT_EQ(d.FileTitle(), "notes.log");
}

// Pictures for the views' image lists: a yellow folder and a white page with blue lines on a
// magenta ground that the lists make transparent.
Ref<ImageList> viewImages(int size) {
  auto list = make<ImageList>();
  // A colour value with blue in the high byte and red in the low one. Magenta has both at full, so
  // it matches the 0xFFFF00FF pixels below in spite of their other byte order.
  list->setMaskColor(0x00FF00FF);
  auto picture = [size](bool folder) {
    draw::Image img;
    img.width = img.height = size;
    img.pixels.assign(static_cast<size_t>(size * size), 0xFFFF00FFu);
    // The margin is an eighth of the size: 2 pixels at 16 and 4 at 32.
    const int m = size / 8;
    for (int y = m; y < size - m; ++y)
      for (int x = m; x < size - m; ++x) {
        // The outermost ring inside the margin becomes the border. On a 16 pixel page the blue
        // lines then fall on rows 3, 6, 9 and 12, from column 5 to column 11.
        const bool edge = y == m || y == size - m - 1 || x == m || x == size - m - 1;
        uint32_t c = folder ? 0xFFF0C020u : 0xFFFFFFFFu;
        if (edge) c = folder ? 0xFF806000u : 0xFF404040u;
        else if (!folder && y % 3 == 0 && x > 2 * m && x < size - 2 * m) c = 0xFF2040C0u;
        img.pixel(x, y) = c;
      }
    return make<draw::StdPicture>(draw::Picture::fromBitmap(img));
  };
  auto images = std::dynamic_pointer_cast<ListImages>(list->ListImagesObject());
  // The order matters as well as the key: "folder" is image 1 and "page" image 2, and a later test
  // picks one by number.
  images->Add(Variant::missing(), Variant("folder"), Variant(ObjectRef(picture(true))));
  images->Add(Variant::missing(), Variant("page"), Variant(ObjectRef(picture(false))));
  return list;
}

TEST_F(CommonDialogTest, EveryFilledControlIsWrittenAsPng) {
  ListView& lv = files();
  auto small = viewImages(16);
  auto large = viewImages(32);
  lv.setSmallIcons(small);
  fillFiles({"alpha", "beta", "gamma", "delta"});
  lv.ListItemsObject()->Item(Variant("beta"))->setChecked(true);
  lv.ListItemsObject()->Item(Variant("gamma"))->setBold(true);
  lv.ListItemsObject()->Item(Variant("delta"))->setGhosted(true);
  lv.setGridLines(true);
  lv.setSelectedItem(lv.ListItemsObject()->Item(Variant("alpha")));
  lv.SetFocus();
  // Even positions get the folder, so beta, the second row, has the yellow icon whose colour is
  // checked below.
  for (int32_t i = 1; i <= lv.count(); ++i) lv.ListItemsObject()->Item(Variant(i))->setSmallIcon(Variant(i % 2 == 0 ? "folder" : "page"));
  lv.ListItemsObject()->Item(Variant("alpha"))->ListSubItemsObject()->Item(Variant(2))->setReportIcon(Variant(2));
  for (const char* name : {"lvwIcons", "lvwList", "lvwSmall"}) {
    ListView& v = form_->control<ListView>(name);
    v.setIcons(large);
    v.setSmallIcons(small);
    int n = 0;
    for (const char* t : {"Readme", "Setup program", "Licence", "Data", "Pictures", "Long name of an entry"}) {
      // n is raised before the test, so the first entry gets the page and the second the folder.
      const Variant image(++n % 2 == 0 ? "folder" : "page");
      v.ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(t), image, image);
    }
    v.ListItemsObject()->Item(Variant(2))->setSelected(true);
    // Keeps the selected entry marked in the picture although the focus is on lvwFiles.
    v.setHideSelection(false);
  }
  Ref<Nodes> nodes = tree().NodesObject();
  const Variant none = Variant::missing();
  nodes->Add(none, none, Variant("sys"), Variant("System"), none, none);
  for (const char* k : {"Users", "Groups", "Rights"})
    nodes->Add(Variant("sys"), Variant(int16_t{4}), Variant(k), Variant(k), none, none);
  nodes->Add(Variant("Users"), Variant(int16_t{4}), Variant("anna"), Variant("Anna"), none, none);
  nodes->Add(none, none, Variant("arch"), Variant("Archive"), none, none);
  nodes->Add(Variant("arch"), Variant(int16_t{4}), Variant("old"), Variant("Old"), none, none);
  tree().setImageList(small);
  for (int32_t i = 1; i <= nodes->Count(); ++i) {
    Ref<Node> n = nodes->Item(Variant(i));
    // Roots and nodes with children get the folder, so System, Users and Archive show it, while
    // Anna, Groups, Rights and Old show the page.
    n->setImage(Variant(n->Children() > 0 || n->parentNode() == nullptr ? "folder" : "page"));
  }
  nodes->Item(Variant("anna"))->EnsureVisible();
  nodes->Item(Variant("Groups"))->setBold(true);
  tree().setHideSelection(false);
  tree().setSelectedItem(nodes->Item(Variant("Rights")));

  // Found from the running program, not from the current directory: for build/bin/tests the
  // pictures go to build/screenshots.
  const std::filesystem::path folder =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const char* display = std::getenv("ZRV_DISPLAY");
  // Pictures from the sdl display get names of their own, so they do not overwrite the others.
  const std::string suffix = display != nullptr && std::string(display) == "sdl" ? "-sdl" : "";
  pump();
  const std::string views = (folder / ("views" + suffix + ".png")).string();
  ASSERT_TRUE(TestDriver::snapshot("frmViews", views));
  // The small icon of the first row stands left of its text, after the check box.
  {
    const RECT row = lv.itemRect(*lv.ListItemsObject()->Item(Variant("beta")));
    HDC dc = GetDC(lv.window());
    // Counted from the left edge of the row: 2 pixels margin, 13 for the check box, 3 of gap, then
    // 8 to the middle of the 16 pixel icon, 26 in total. The expected value is the folder's
    // 0xF0C020 with red and blue exchanged, as GetPixel returns it.
    EXPECT_EQ(gdi::GetPixel(dc, row.left + 2 + 13 + 3 + 8, (row.top + row.bottom) / 2), 0x0020C0F0u);  // folder yellow
    ReleaseDC(lv.window(), dc);
  }
  const std::string dlg = (folder / ("common-dialog" + suffix + ".png")).string();
  dialog().setInitDir("Q:\\Data");
  dialog().setFilter("Text files|*.txt|All files|*.*");
  dialog().setFileName("report.txt");
  TestDriver driver;
  // Pending messages are handled first so that the dialog is painted before it is captured;
  // cancelling then lets ShowOpen return.
  driver.whenModal(kCommonDialogFormName, [&](Form&) {
    pump();
    EXPECT_TRUE(TestDriver::snapshot(kCommonDialogFormName, dlg));
    TestDriver::click("CommonDialogForm.cmdCancel");
  });
  dialog().ShowOpen();
  EXPECT_TRUE(driver.finished()) << driver.failures();
  std::printf("screenshots: %s %s\n", views.c_str(), dlg.c_str());
}

}  // namespace
}  // namespace zrv::forms
