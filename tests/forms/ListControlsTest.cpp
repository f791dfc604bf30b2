// The list controls, the file, folder and drive boxes and the scroll bars on a form, driven by the
// messages a user's input or a component's SendMessage gives their windows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ScrollBars.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms {

// Drives a form of list, file, folder, drive and scroll controls and checks what they show and
// which events they raise. The form's handlers append each event they hear to one shared log, and
// a test empties that log with take() before a step, so the next take() holds just what that step
// raised. Input goes straight to the control windows through SendMessage, so its effects are
// complete when the call returns. The fixture maps a scratch folder as drive Q: before a form
// exists and drops the mappings after the base teardown. Within a test the steps build on each
// other: selection, path and value carry over from one check to the next.
class frmLists : public Form {
  ZRV_OBJECT(frmLists)
 public:
  // The tests look the controls up by the names in this text and rely on its property values. The
  // four list boxes differ in Sorted, MultiSelect and Style, and the three combos in Style. cmdOK
  // is the default button, so Enter in another control can show up as cmdOK_Click. vsbValue has
  // Min above Max on purpose of its test: 50 down to -50.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmLists
  Caption = "Lists"
  Width = 9600
  Height = 7200
  Begin ListBox lstSorted
    Left = 120
    Top = 120
    Width = 1800
    Height = 1500
    Sorted = True
  End
  Begin ListBox lstMulti
    Left = 2040
    Top = 120
    Width = 1800
    Height = 1500
    MultiSelect = 2
  End
  Begin ListBox lstSimple
    Left = 3960
    Top = 120
    Width = 1800
    Height = 1500
    MultiSelect = 1
  End
  Begin ListBox lstCheck
    Left = 5880
    Top = 120
    Width = 1800
    Height = 1500
    Style = 1
  End
  Begin ComboBox cboEdit
    Left = 120
    Top = 1800
    Width = 1800
    Height = 315
  End
  Begin ComboBox cboList
    Left = 2040
    Top = 1800
    Width = 1800
    Height = 315
    Style = 2
  End
  Begin ComboBox cboSimple
    Left = 3960
    Top = 1800
    Width = 1800
    Height = 1200
    Style = 1
  End
  Begin FileListBox filFiles
    Left = 120
    Top = 3240
    Width = 1800
    Height = 1500
  End
  Begin DirListBox dirFolders
    Left = 2040
    Top = 3240
    Width = 2400
    Height = 1500
  End
  Begin DriveListBox drvDrives
    Left = 4560
    Top = 3240
    Width = 1800
    Height = 315
  End
  Begin HScrollBar hsbValue
    Left = 120
    Top = 4920
    Width = 3000
    Height = 255
    Max = 100
    LargeChange = 10
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Default = True
    Left = 7200
    Top = 6000
    Width = 1200
    Height = 375
  End
  Begin VScrollBar vsbValue
    Left = 6480
    Top = 3240
    Width = 255
    Height = 1500
    Min = 50
    Max = -50
    SmallChange = 5
  End
End
)";
  frmLists() : Form(std::string_view(kDesign)) {}
  template <class T>
  T& get(const char* name) {
    return control<T>(name);
  }
  // Handlers are attached by what the control turns out to be, so one control can pass several of
  // these casts. Each lambda holds its own copy of the name, because n ends with this call while
  // the handlers run much later.
  void connectControl(Control& c) override {
    const std::string n = c.Name();
    handle(c.Click, [this, n] { log.push_back(n + "_Click"); });
    handle(c.Change, [this, n] { log.push_back(n + "_Change"); });
    if (auto* l = dynamic_cast<ListControl*>(&c)) handle(l->Scroll, [this, n] { log.push_back(n + "_Scroll"); });
    if (auto* l = dynamic_cast<ListBox*>(&c))
      handle(l->ItemCheck, [this, n](int16_t i) { log.push_back(n + "_ItemCheck(" + std::to_string(i) + ")"); });
    if (auto* b = dynamic_cast<ComboBox*>(&c)) handle(b->DropDown, [this, n] { log.push_back(n + "_DropDown"); });
    if (auto* s = dynamic_cast<ScrollBarControl*>(&c)) handle(s->Scroll, [this, n] { log.push_back(n + "_Scroll"); });
    // These two entries carry no control name, which stays unambiguous as long as the form has a
    // single file box.
    if (auto* f = dynamic_cast<FileListBox*>(&c)) {
      handle(f->PathChange, [this] { log.push_back("PathChange"); });
      handle(f->PatternChange, [this] { log.push_back("PatternChange"); });
    }
  }
  // Swapping with an empty vector returns the events in the order they were raised and leaves the
  // log empty. A test that forgets to call this before a step sees the events of earlier steps as
  // well.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  // One log for all controls, so the order of events between different controls can be checked
  // too.
  std::vector<std::string> log;
};

ZRV_CLASS(frmLists, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using namespace user;
using Log = std::vector<std::string>;

// A scratch folder mapped as drive Q:.
class ListControlsTest : public testing::FormTest {
 protected:
  // The drive and its files are set up after the base fixture and before a test makes its form,
  // since the file, folder and drive boxes read them. locked.txt is made read-only for the
  // ReadOnly filter of the file box.
  void SetUp() override {
    FormTest::SetUp();
    path::setDrive('Q', dir_.path().string(), path::kFixed, "SCRATCH");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before their modes are changed or they are listed. The mixed case of the
    // names matters to the sort order checked later.
    for (const char* name : {"b.txt", "A.TXT", "c.doc", "locked.txt"}) std::ofstream(dir_.file(name)) << "x";
    ::chmod(dir_.file("locked.txt").c_str(), 0444);
    // Missing parents are created along the way, so this one call gives Data, Old and Deep.
    std::filesystem::create_directories(dir_.file("Data/Old/Deep"));
    std::filesystem::create_directories(dir_.file("Data/New"));
  }
  // Drive mappings are shared beyond the fixture object, so they are reset here. Otherwise N: or
  // E: from one test would appear in the drive list of another.
  void TearDown() override {
    FormTest::TearDown();
    path::resetDrives();
  }
  // The middle of entry i of a list window.
  static LPARAM entryPoint(HWND h, int i) {
    // The message takes a handle in LPARAM, not the address of r, so r is entered in the handle
    // table first. rh has to stay in scope until SendMessageA returns. The result is in client
    // coordinates, x in the low word and y in the high word, ready to be the LPARAM of a mouse
    // message.
    RECT r{};
    HandleTable& ht = HandleTable::instance();
    HandleTable::Scoped rh(ht, ht.addStructure(&r));
    SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(i), rh.get());
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // keys adds MK_SHIFT or MK_CONTROL to both messages. MK_LBUTTON goes with the press alone,
  // because the button is already up when the release is reported.
  static void press(HWND h, LPARAM at, WPARAM keys = 0) {
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    SendMessageA(h, WM_LBUTTONUP, keys, at);
  }
  // Sent directly, the key press does not pass through TranslateMessage, so no WM_CHAR follows.
  // Tests that need a typed character send WM_CHAR themselves.
  static void key(HWND h, UINT vk) {
    SendMessageA(h, WM_KEYDOWN, vk, 0);
    SendMessageA(h, WM_KEYUP, vk, 0);
  }

  // googletest builds a new fixture object for each test, so each one starts with its own folder.
  test::TempFolder dir_;
};

// Text and item data have to move together through sorted adds, removal and an add at a fixed
// index. The message interface is then checked against the same entries.
TEST_F(ListControlsTest, SortedListIgnoresCaseAndItemDataFollowsItsEntry) {
  auto f = make<frmLists>();
  ListBox& l = f->get<ListBox>("lstSorted");
  const struct {
    const char* text;
    int32_t data;
    // The positions follow from the list at that moment: BRAVO goes between Alpha and charlie at
    // 1, echo goes last at 4. "alpha" compares equal to "Alpha" and lands behind it, at 1, so
    // equal texts keep the order of their adds.
    int16_t at;  // NewIndex after the add
  } adds[] = {{"delta", 4, 0}, {"Alpha", 1, 0}, {"charlie", 3, 1}, {"BRAVO", 2, 1}, {"echo", 5, 4}, {"alpha", 6, 1}};
  for (const auto& a : adds) {
    l.AddItem(a.text, Variant::missing());
    EXPECT_EQ(l.NewIndex(), a.at) << a.text;
    l.setItemData(l.NewIndex(), a.data);
  }
  const char* order[] = {"Alpha", "alpha", "BRAVO", "charlie", "delta", "echo"};
  const int32_t data[] = {1, 6, 2, 3, 4, 5};
  for (int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(l.List(i), order[i]);
    EXPECT_EQ(l.ItemData(i), data[i]);
  }
  // Removing moves the later entries and their data up; an explicit index wins over sorting.
  l.RemoveItem(1);
  // After the removal the list is Alpha, BRAVO, charlie, delta, echo. zulu at 0 pushes charlie
  // from 2 to 3, and its data 3 goes with it, while the new entry starts with data 0.
  l.AddItem("zulu", Variant(static_cast<int16_t>(0)));
  EXPECT_EQ(l.List(0), "zulu");
  EXPECT_EQ(l.ItemData(0), 0);
  EXPECT_EQ(l.List(3), "charlie");
  EXPECT_EQ(l.ItemData(3), 3);
  EXPECT_EQ(l.ListCount(), 6);
  EXPECT_EQ(l.List(99), "") << "an index outside the list reads empty";
  EXPECT_EQ(test::errorOf([&] { l.ItemData(99); }), err::InvalidPropertyIndex);
  // With six entries the last valid index to remove is 5, so 6 is already refused. Reading a text
  // outside the list gives an empty string, but reading item data there raises an error.
  EXPECT_EQ(test::errorOf([&] { l.RemoveItem(6); }), err::InvalidCall);
  EXPECT_EQ(test::errorOf([&] { l.AddItem("x", Variant(static_cast<int16_t>(8))); }), err::InvalidCall);
  EXPECT_EQ(test::errorOf([&] { l.setSorted(false); }), err::PropertyReadOnly);

  // The messages the platform's list understands reach the same entries.
  const HWND h = l.window();
  EXPECT_EQ(SendMessageA(h, LB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(sendTextMessage(h, LB_FINDSTRING, static_cast<WPARAM>(-1), "CH"), 3);
  EXPECT_EQ(sendTextMessage(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "ECHO"), 5);
  // zulu at 0 has broken the order, so the place depends on how the list is searched. Taking the
  // first greater entry from the top would give 0. Halving the range compares charlie at 3, Alpha
  // at 1 and BRAVO at 2, and ends at the expected 2.
  EXPECT_EQ(sendTextMessage(h, LB_ADDSTRING, 0, "Beta"), 2);
  EXPECT_EQ(listText(h, 2), "Beta");
  // Beta at 2 has moved charlie from 3 to 4, so its data 3 is now read there.
  EXPECT_EQ(SendMessageA(h, LB_GETITEMDATA, 4, 0), 3);
  EXPECT_EQ(SendMessageA(h, LB_GETTEXTLEN, 40, 0), LB_ERR);
}

// Sorted, the ten words read eight, five, four, nine, one, seven, six, ten, three, two. The
// expected indexes and texts below come from that order.
TEST_F(ListControlsTest, ListIndexClicksAndKeys) {
  auto f = make<frmLists>();
  f->show();
  ListBox& l = f->get<ListBox>("lstSorted");
  for (const char* t : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}) {
    l.AddItem(t, Variant::missing());
  }
  f->take();
  l.setListIndex(2);
  l.setListIndex(2);
  EXPECT_EQ(f->take(), (Log{"lstSorted_Click", "lstSorted_Click"})) << "setting ListIndex raises Click each time";
  EXPECT_EQ(l.Text(), "four");
  // Ten entries allow 0 to 9, and -1 stands for no selection, as the end of this test uses it. The
  // values just past both ends are refused.
  EXPECT_EQ(test::errorOf([&] { l.setListIndex(10); }), err::InvalidPropertyValue);
  EXPECT_EQ(test::errorOf([&] { l.setListIndex(-2); }), err::InvalidPropertyValue);

  const HWND h = l.window();
  press(h, entryPoint(h, 4));
  EXPECT_EQ(l.ListIndex(), 4);
  EXPECT_TRUE(l.Selected(4));
  EXPECT_FALSE(l.Selected(2));
  EXPECT_EQ(f->take(), (Log{"lstSorted_Click"})) << "a click on an entry is one Click, not another on release";

  key(h, VK_DOWN);
  EXPECT_EQ(l.ListIndex(), 5);
  key(h, VK_END);
  EXPECT_EQ(l.ListIndex(), 9);
  EXPECT_GT(l.TopIndex(), 0) << "the end is scrolled into view";
  key(h, VK_HOME);
  EXPECT_EQ(l.ListIndex(), 0);
  EXPECT_EQ(l.TopIndex(), 0);
  SendMessageA(h, WM_CHAR, 't', 0);  // first letter: the next entry starting with it
  EXPECT_EQ(l.Text(), "ten");
  // The search starts after the current entry. From ten at 7 the same letter goes on to three at 8
  // instead of finding ten again.
  SendMessageA(h, WM_CHAR, 't', 0);
  EXPECT_EQ(l.Text(), "three");
  // The five are Down, End, Home and the two letters, counted since the mouse click was taken from
  // the log.
  EXPECT_EQ(f->take().size(), 5u) << "each key move raises Click";

  // A message changes the selection without an event, as on the platform.
  SendMessageA(h, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(l.ListIndex(), 1);
  EXPECT_TRUE(f->take().empty());
  l.setListIndex(-1);
  EXPECT_EQ(SendMessageA(h, LB_GETCURSEL, 0, 0), LB_ERR);
}

// The two lists hold the same entries, so the same kind of click can be compared between
// MultiSelect 2, with its anchor and modifier keys, and MultiSelect 1, where a plain click
// toggles.
TEST_F(ListControlsTest, MultiSelectWithShiftAndCtrlClicks) {
  auto f = make<frmLists>();
  f->show();
  ListBox& m = f->get<ListBox>("lstMulti");
  ListBox& s = f->get<ListBox>("lstSimple");
  for (int i = 0; i < 6; ++i) {
    m.AddItem("item" + std::to_string(i), Variant::missing());
    s.AddItem("item" + std::to_string(i), Variant::missing());
  }
  const HWND h = m.window();
  // Writes the selection as one digit per entry, so "010110" means that entries 1, 3 and 4 are
  // selected.
  const auto selected = [](ListBox& l) {
    std::string out;
    for (int16_t i = 0; i < l.ListCount(); ++i) out += l.Selected(i) ? '1' : '0';
    return out;
  };
  struct Step {
    int entry;
    WPARAM keys;
    const char* expected;
    int16_t count;
  } steps[] = {
      {1, 0, "010000", 1},           // a plain click selects one
      {4, MK_SHIFT, "011110", 4},    // Shift extends from the anchor
      {2, MK_CONTROL, "010110", 3},  // Ctrl toggles one and moves the anchor
      {0, MK_SHIFT | MK_CONTROL, "111110", 5},  // Shift+Ctrl adds the range to the anchor
      {5, 0, "000001", 1},
  };
  // Each step starts from the selection and anchor the previous one left, so the rows cannot be
  // reordered. Ctrl on 2 takes it out of 1 to 4 and makes it the anchor. Shift+Ctrl on 0 then adds
  // 0 to 2 to the remaining 3 and 4, which gives five.
  for (const Step& st : steps) {
    press(h, entryPoint(h, st.entry), st.keys);
    EXPECT_EQ(selected(m), st.expected) << "entry " << st.entry;
    EXPECT_EQ(m.SelCount(), st.count);
    // The current entry is the one clicked last, even when that click deselected it, as the Ctrl
    // click on 2 does.
    EXPECT_EQ(m.ListIndex(), st.entry);
  }
  EXPECT_EQ(SendMessageA(h, LB_GETSELCOUNT, 0, 0), 1);

  // Simple: every click toggles; Selected set by code raises Click.
  const HWND hs = s.window();
  press(hs, entryPoint(hs, 1));
  press(hs, entryPoint(hs, 3));
  press(hs, entryPoint(hs, 1));
  EXPECT_EQ(selected(s), "000100");
  f->take();
  // Besides selecting entry 5 this makes it the current one, although the last click was on 1. The
  // Space below shows it: it clears 5, while toggling 1 would have given "010101".
  s.setSelected(5, true);
  EXPECT_EQ(selected(s), "000101");
  EXPECT_EQ(f->take(), (Log{"lstSimple_Click"}));
  SendMessageA(hs, WM_CHAR, ' ', 0);  // Space toggles the current entry
  EXPECT_EQ(selected(s), "000100");
}

// In the check box style Selected reads the check mark and ListIndex the current entry, and the
// two change independently.
TEST_F(ListControlsTest, CheckBoxesReportItemCheck) {
  auto f = make<frmLists>();
  f->show();
  ListBox& c = f->get<ListBox>("lstCheck");
  for (const char* t : {"red", "green", "blue"}) c.AddItem(t, Variant::missing());
  const HWND h = c.window();
  f->take();
  RECT r{};
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped rh(ht, ht.addStructure(&r));
  SendMessageA(h, LB_GETITEMRECT, 1, rh.get());
  // The left edge of the entry holds the check box and the rest its text, so the same row is
  // pressed at two x positions.
  press(h, MAKELPARAM(r.left + 6, (r.top + r.bottom) / 2));  // on the check box
  EXPECT_TRUE(c.Selected(1));
  press(h, MAKELPARAM(r.right - 4, (r.top + r.bottom) / 2));  // on the text: no toggle
  EXPECT_TRUE(c.Selected(1));
  EXPECT_EQ(c.ListIndex(), 1);
  SendMessageA(h, WM_CHAR, ' ', 0);
  EXPECT_FALSE(c.Selected(1));
  // Three inputs give four events. Just the press on the box and the Space toggle the mark, hence
  // two ItemCheck entries. On the first press ItemCheck comes before Click.
  EXPECT_EQ(f->take(), (Log{"lstCheck_ItemCheck(1)", "lstCheck_Click", "lstCheck_Click", "lstCheck_ItemCheck(1)"}));
}

// The answer packs the entry index in the low word and, in the high word, 1 when the point is off
// the entries and 0 when it is on one.
TEST_F(ListControlsTest, ItemUnderAPoint) {
  auto f = make<frmLists>();
  f->show();
  ListBox& l = f->get<ListBox>("lstMulti");
  const HWND h = l.window();
  EXPECT_EQ(HIWORD(static_cast<uint32_t>(SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 5)))), 1u)
      << "an empty list has no entry anywhere";
  for (int i = 0; i < 30; ++i) l.AddItem("entry " + std::to_string(i), Variant::missing());
  const int ih = static_cast<int>(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0));
  // The points below are built from the row height. With a height of 0 they would all fall on one
  // row, so the test stops here.
  ASSERT_GT(ih, 0);
  l.setTopIndex(10);
  // This is the first take() of the test, so it also shows that showing the form and adding thirty
  // entries log nothing.
  EXPECT_EQ(f->take(), (Log{"lstMulti_Scroll"}));
  const auto at = [&](int x, int y) { return static_cast<uint32_t>(SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y))); };
  EXPECT_EQ(at(10, 3), MAKELONG(10, 0));
  // Entry 10 is at the top, so a point two row heights further down is on entry 12.
  EXPECT_EQ(at(10, 3 + 2 * ih), MAKELONG(12, 0));
  // The negative coordinate survives being packed into 16 bits only because the receiver reads the
  // word as signed. Read unsigned, -4 would be 65532, far below the list instead of above it.
  EXPECT_EQ(HIWORD(at(10, -4)), 1u) << "above the client area";
  EXPECT_EQ(HIWORD(at(500, 3)), 1u) << "beside it";

  // The common controls' helper takes screen points and answers -1 off the entries.
  POINT p{10, 3 + ih};
  ClientToScreen(h, &p);
  // One row below the top entry 10 is 11. The last argument 0 turns off the helper's automatic
  // scrolling, so asking does not move the list.
  EXPECT_EQ(LBItemFromPt(h, p, 0), 11);
  POINT off{-20, 3};
  ClientToScreen(h, &off);
  EXPECT_EQ(LBItemFromPt(h, off, 0), -1);
}

// Compares pictures of the whole form, taken before, during and after a period with redraw off.
TEST_F(ListControlsTest, RedrawOffSuppressesPainting) {
  auto f = make<frmLists>();
  f->show();
  // Painting still pending from show() has to be done before the first picture, or it would appear
  // as a difference later.
  pump();
  ListBox& l = f->get<ListBox>("lstSorted");
  const HWND h = l.window();
  std::vector<uint32_t> before;
  std::vector<uint32_t> after;
  int w = 0;
  int ht = 0;
  ASSERT_TRUE(captureWindow(f->window(), before, w, ht));

  SendMessageA(h, WM_SETREDRAW, 0, 0);
  for (int i = 0; i < 20; ++i) l.AddItem("hidden " + std::to_string(i), Variant::missing());
  l.setListIndex(3);
  // Adding and selecting may not be the only reasons to paint, so the window is also invalidated
  // and updated explicitly. Even that must leave the picture unchanged.
  InvalidateRect(h, nullptr, 1);
  pump();
  UpdateWindow(h);
  ASSERT_TRUE(captureWindow(f->window(), after, w, ht));
  EXPECT_EQ(before, after) << "nothing is drawn while redraw is off";

  SendMessageA(h, WM_SETREDRAW, 1, 0);
  pump();
  UpdateWindow(h);
  ASSERT_TRUE(captureWindow(f->window(), after, w, ht));
  EXPECT_NE(before, after) << "switching redraw on paints the list";
}

// Follows one combo through opening, choosing and closing by keys, messages and the mouse. The
// chosen entry carries over, so each part starts from where the last one ended.
TEST_F(ListControlsTest, ComboOpensWithF4AndChoosesByKeys) {
  auto f = make<frmLists>();
  f->show();
  ComboBox& c = f->get<ComboBox>("cboList");
  for (const char* t : {"Berlin", "Hamburg", "Munich"}) c.AddItem(t, Variant::missing());
  const HWND h = c.window();
  SetFocus(h);
  f->take();

  SendMessageA(h, WM_KEYDOWN, VK_F1 + 3, 0);  // F4, as a component toggles the list
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 1);
  EXPECT_TRUE(IsWindowVisible(c.comboEngine().popup()));
  EXPECT_EQ(className(c.comboEngine().popup()), "ComboLBox");
  // Nothing is chosen at first, so the first Down goes to Berlin at 0 and the second to Hamburg at
  // 1.
  key(h, VK_DOWN);
  key(h, VK_DOWN);
  SendMessageA(h, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(c.Text(), "Hamburg");
  EXPECT_EQ(c.ListIndex(), 1);
  // Just the first and last events are checked, which leaves open how many clicks the two moves
  // raise in between.
  const Log log = f->take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "cboList_DropDown");
  EXPECT_EQ(log.back(), "cboList_Click");

  // Enter with the list open is the combo's; with it closed, the default button's.
  SendMessageA(h, CB_SHOWDROPDOWN, 1, 0);
  key(h, VK_UP);
  key(h, VK_RETURN);
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 0);
  // Up moves from Hamburg to Berlin and raises the first Click, and Enter on the open list raises
  // the second. No cmdOK_Click may appear, since the open list uses up the key.
  EXPECT_EQ(f->take(), (Log{"cboList_DropDown", "cboList_Click", "cboList_Click"}));
  key(h, VK_RETURN);
  EXPECT_EQ(f->take(), (Log{"cmdOK_Click"}));
  // Back to Hamburg, so that the single Down further on reaches Munich.
  c.setListIndex(1);

  // Two toggles leave it as it was; Escape closes without choosing.
  SendMessageA(h, WM_KEYDOWN, VK_F1 + 3, 0);
  SendMessageA(h, WM_KEYDOWN, VK_F1 + 3, 0);
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 0);
  SendMessageA(h, CB_SHOWDROPDOWN, 1, 0);
  key(h, VK_DOWN);
  SendMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(c.Text(), "Munich") << "keys in the open list choose as they move";

  // A click in the open list chooses the entry under it and closes.
  SendMessageA(h, CB_SHOWDROPDOWN, 1, 0);
  // The open list is a window of its own that answers list box messages, which is why entryPoint
  // works on it. The point is in the popup's client area, not the combo's.
  const HWND popup = c.comboEngine().popup();
  press(popup, entryPoint(popup, 0));
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(c.Text(), "Berlin");

  // Style 2 takes only texts of its entries; the first letter chooses.
  EXPECT_EQ(test::errorOf([&] { c.setText("Paris"); }), err::PropertyReadOnly);
  SendMessageA(h, WM_CHAR, 'm', 0);
  EXPECT_EQ(c.Text(), "Munich");
  EXPECT_EQ(SendMessageA(h, CB_SETDROPPEDWIDTH, 300, 0), 300);
  EXPECT_EQ(SendMessageA(h, CB_GETDROPPEDWIDTH, 0, 0), 300);
}

// Typing and setting the text raise Change, while picking an entry with the arrow key raises Click
// alone.
TEST_F(ListControlsTest, ComboEditRaisesChange) {
  auto f = make<frmLists>();
  f->show();
  ComboBox& c = f->get<ComboBox>("cboEdit");
  c.AddItem("apple", Variant::missing());
  c.AddItem("pear", Variant::missing());
  const HWND h = c.window();
  SetFocus(h);
  c.setText("");
  f->take();
  // The cast keeps a character above 127 from being sign-extended into a huge WPARAM. The three
  // letters and the backspace, character 8, account for the four Change events.
  for (char ch : std::string("pea")) SendMessageA(h, WM_CHAR, static_cast<uint8_t>(ch), 0);
  SendMessageA(h, WM_CHAR, 8, 0);
  EXPECT_EQ(c.Text(), "pe");
  EXPECT_EQ(f->take(), (Log{"cboEdit_Change", "cboEdit_Change", "cboEdit_Change", "cboEdit_Change"}));
  key(h, VK_DOWN);
  EXPECT_EQ(c.Text(), "apple");
  EXPECT_EQ(f->take(), (Log{"cboEdit_Click"}));
  c.setSelStart(1);
  c.setSelLength(3);
  // Start 1 counts from 0, so three characters of "apple" from there are "ppl".
  EXPECT_EQ(c.SelText(), "ppl");
  c.setText("typed by code");
  EXPECT_EQ(f->take(), (Log{"cboEdit_Change"}));
  // The new text matches no entry, so the index no longer points at apple.
  EXPECT_EQ(c.ListIndex(), -1);
}

// Narrows one folder step by step by pattern and attribute, then moves to another folder through
// FileName.
TEST_F(ListControlsTest, FileListBoxFiltersAScratchFolder) {
  auto f = make<frmLists>();
  FileListBox& fl = f->get<FileListBox>("filFiles");
  f->take();
  fl.setPath("Q:\\");
  EXPECT_EQ(fl.Path(), "Q:\\");
  const auto names = [&] {
    std::vector<std::string> out;
    for (int16_t i = 0; i < fl.ListCount(); ++i) out.push_back(fl.List(i));
    return out;
  };
  // Sorted without regard to case, so A.TXT comes before b.txt. The folder Data is in the same
  // place but is not listed.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "b.txt", "c.doc", "locked.txt"}));
  fl.setPattern("*.txt;*.TXT");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "b.txt", "locked.txt"}));
  // Drops the entry whose file was made read-only in SetUp. The log checked below shows that this
  // filter raises no event.
  fl.setReadOnly(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "b.txt"}));
  fl.setFileName("b.txt");
  EXPECT_EQ(fl.ListIndex(), 1);
  EXPECT_EQ(fl.FileName(), "b.txt");
  // A name with a folder and wildcards is split: the folder goes to Path, in the case it has on
  // disk, and the rest to Pattern. The list is empty because c.doc is in the root, not in Data.
  fl.setFileName("q:\\data\\*.doc");
  EXPECT_EQ(fl.Path(), "Q:\\Data");
  EXPECT_EQ(fl.Pattern(), "*.doc");
  EXPECT_EQ(fl.ListCount(), 0);
  EXPECT_EQ(f->take(), (Log{"PathChange", "PatternChange", "filFiles_Click", "PathChange", "PatternChange"}));
  EXPECT_EQ(test::errorOf([&] { fl.setPath("Q:\\nowhere"); }), err::PathNotFound);
  // A path that is refused leaves the former one in place.
  EXPECT_EQ(fl.Path(), "Q:\\Data");
}

// Negative indexes lead from the open folder up to the root, and indexes from 0 on are its
// subfolders. ListCount counts the subfolders alone.
TEST_F(ListControlsTest, FolderBoxShowsLevelsAndOpensEntries) {
  auto f = make<frmLists>();
  f->show();
  DirListBox& d = f->get<DirListBox>("dirFolders");
  f->take();
  d.setPath("q:\\DATA\\old");
  EXPECT_EQ(d.Path(), "Q:\\Data\\Old");
  EXPECT_EQ(d.List(-1), "Q:\\Data\\Old");
  EXPECT_EQ(d.List(-2), "Q:\\Data");
  EXPECT_EQ(d.List(-3), "Q:\\");
  EXPECT_EQ(d.List(-4), "");
  EXPECT_EQ(d.ListCount(), 1);
  EXPECT_EQ(d.List(0), "Q:\\Data\\Old\\Deep");
  EXPECT_EQ(d.ListIndex(), -1);
  EXPECT_EQ(f->take(), (Log{"dirFolders_Change"}));

  // Up one level by a double click on the parent's entry; Enter stays the default button's.
  const HWND h = d.window();
  // Rows in the window are counted from the top, unlike List: row 0 is the root, row 1 is Data and
  // row 2 is Old. Row 1 is therefore the entry that List calls -2.
  const LPARAM parent = entryPoint(h, 1);
  // The full sequence of a double click: the second press arrives as WM_LBUTTONDBLCLK in place of
  // WM_LBUTTONDOWN.
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, parent);
  SendMessageA(h, WM_LBUTTONUP, 0, parent);
  SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, parent);
  SendMessageA(h, WM_LBUTTONUP, 0, parent);
  EXPECT_EQ(d.Path(), "Q:\\Data");
  EXPECT_EQ(d.ListCount(), 2);
  EXPECT_EQ(d.List(0), "Q:\\Data\\New");
  // Selects Old, so Enter would have a folder to open. The path has to stay at Data all the same.
  d.setListIndex(1);
  f->take();
  SendMessageA(h, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(d.Path(), "Q:\\Data");
  EXPECT_EQ(f->take(), (Log{"cmdOK_Click"}));
  EXPECT_EQ(test::errorOf([&] { d.setPath("R:\\"); }), 68);
}

TEST_F(ListControlsTest, DriveBoxListsTheMappedDrives) {
  path::setDrive('N', "/nonexistent-share", path::kRemote);
  // The boxes start at the process's current folder.
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is changed only while the form is made
  // and loaded, then put back.
  std::filesystem::current_path(dir_.file("Data"));
  auto f = make<frmLists>();
  f->loadForm();
  std::filesystem::current_path(before);
  EXPECT_EQ(f->get<DirListBox>("dirFolders").Path(), "Q:\\Data");
  EXPECT_EQ(f->get<FileListBox>("filFiles").Path(), "Q:\\Data");
  DriveListBox& d = f->get<DriveListBox>("drvDrives");
  // Sorted by letter and shown in lower case. Only Q: was given a label, so just its entry has one
  // in brackets. c: is there without being mapped by this test.
  EXPECT_EQ(d.ListCount(), 3);
  EXPECT_EQ(d.List(0), "c:");
  EXPECT_EQ(d.List(1), "n:");
  EXPECT_EQ(d.List(2), "q: [SCRATCH]");
  EXPECT_EQ(d.Drive(), "q: [SCRATCH]");
  f->take();
  d.setDrive("c:");
  // Only the letter counts here: a whole path selects its drive, and the text read back is that of
  // the list entry.
  d.setDrive("Q:\\Data");
  EXPECT_EQ(d.Drive(), "q: [SCRATCH]");
  EXPECT_EQ(f->take(), (Log{"drvDrives_Change", "drvDrives_Change"}));
  EXPECT_EQ(test::errorOf([&] { d.setDrive("r:"); }), 68);
  // The folder box accepts the drive box's text, as forms pair them.
  // (on the folder's own drive the folder stays, from another drive it goes to the root).
  DirListBox& dir = f->get<DirListBox>("dirFolders");
  dir.setPath(d.Drive());
  EXPECT_EQ(dir.Path(), "Q:\\Data");
  // Leaves Q: first, so that the same text as before now means a change of drive and leads to the
  // root instead of Data.
  dir.setPath("C:\\");
  dir.setPath(d.Drive());
  EXPECT_EQ(dir.Path(), "Q:\\");
}

TEST_F(ListControlsTest, ScrollBarsClampAndRaiseChangeAndScroll) {
  auto f = make<frmLists>();
  f->show();
  HScrollBar& hs = f->get<HScrollBar>("hsbValue");
  VScrollBar& vs = f->get<VScrollBar>("vsbValue");
  f->take();
  EXPECT_EQ(test::errorOf([&] { hs.setValue(101); }), err::InvalidPropertyValue);
  EXPECT_EQ(test::errorOf([&] { hs.setLargeChange(0); }), err::InvalidPropertyValue);
  hs.setValue(100);
  // The value is 100 when the upper end drops to 40, so it is pulled down to 40. That raises the
  // second Change.
  hs.setMax(40);  // the value follows the range
  EXPECT_EQ(hs.Value(), 40);
  EXPECT_EQ(f->take(), (Log{"hsbValue_Change", "hsbValue_Change"}));

  // Arrows and the track, pressed with the mouse.
  const HWND h = hs.window();
  RECT r{};
  GetClientRect(h, &r);
  hs.setValue(20);
  f->take();
  press(h, MAKELPARAM(3, 5));  // the left arrow: SmallChange
  EXPECT_EQ(hs.Value(), 19);
  press(h, MAKELPARAM(r.right - 3, 5));  // the right arrow
  EXPECT_EQ(hs.Value(), 20);
  // Far enough from the edge to miss the arrow. At 20 in a range of 0 to 40 the thumb is in the
  // middle, so this point is on the track to its right and adds LargeChange, 10.
  press(h, MAKELPARAM(r.right - 20, 5));  // the track right of the thumb: LargeChange
  EXPECT_EQ(hs.Value(), 30);
  EXPECT_EQ(f->take(), (Log{"hsbValue_Change", "hsbValue_Change", "hsbValue_Change"}));

  // Dragging the thumb raises Scroll while it moves and Change where it ends.
  const RECT thumb = hs.part().areaRect(ScrollPart::kThumb);
  const int y = 5;
  const int x0 = (thumb.left + thumb.right) / 2;
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y));
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 - 20, y));
  // This point is left of the window. The drag goes on outside it, and the value stops at the
  // lower end, 0.
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-50, y));
  SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(-50, y));
  EXPECT_EQ(hs.Value(), 0);
  EXPECT_EQ(f->take(), (Log{"hsbValue_Scroll", "hsbValue_Scroll", "hsbValue_Change"}));

  // Max below Min: the far end (bottom) is Max, and the keys step by SmallChange towards it.
  EXPECT_EQ(vs.Value(), 50);
  SetFocus(vs.window());
  key(vs.window(), VK_DOWN);
  EXPECT_EQ(vs.Value(), 45);
  key(vs.window(), VK_END);
  EXPECT_EQ(vs.Value(), -50);
  // Already at the far end, so the value stays and no event is logged. That is why the list below
  // has two entries for three keys.
  key(vs.window(), VK_DOWN);
  EXPECT_EQ(vs.Value(), -50);
  EXPECT_EQ(f->take(), (Log{"vsbValue_Change", "vsbValue_Change"}));
}

// One picture per control kind of this file, in the build tree's screenshots folder.
TEST_F(ListControlsTest, Screenshots) {
  // More kinds of drive for the picture of the open drive list.
  path::setDrive('E', "/nonexistent-cd", path::kCdRom, "MEDIA");
  path::setDrive('N', "/nonexistent-share", path::kRemote);
  auto f = make<frmLists>();
  f->show();
  for (const char* t : {"Apple", "banana", "Cherry", "date", "Elderberry", "fig", "Grape", "honeydew"}) {
    f->get<ListBox>("lstSorted").AddItem(t, Variant::missing());
    f->get<ListBox>("lstMulti").AddItem(t, Variant::missing());
    f->get<ListBox>("lstCheck").AddItem(t, Variant::missing());
    f->get<ComboBox>("cboList").AddItem(t, Variant::missing());
    f->get<ComboBox>("cboSimple").AddItem(t, Variant::missing());
  }
  f->get<ListBox>("lstSorted").setListIndex(2);
  f->get<ListBox>("lstMulti").setSelected(1, true);
  f->get<ListBox>("lstMulti").setSelected(3, true);
  f->get<ListBox>("lstCheck").setSelected(0, true);
  f->get<ListBox>("lstCheck").setSelected(2, true);
  f->get<ComboBox>("cboEdit").setText("typed text");
  f->get<ComboBox>("cboList").setListIndex(4);
  f->get<FileListBox>("filFiles").setPath("Q:\\");
  f->get<DirListBox>("dirFolders").setPath("Q:\\Data\\Old");
  f->get<DriveListBox>("drvDrives").setDrive("q");
  f->get<HScrollBar>("hsbValue").setValue(25);
  f->get<VScrollBar>("vsbValue").setValue(0);
  // The folder is found from the running program, two levels up from the executable, and so does
  // not depend on the current folder. /proc/self/exe exists on Linux.
  const std::filesystem::path folder =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  pump();
  // Named by the back end, so a run under the SDL one (ZRV_DISPLAY=sdl) keeps the headless pictures.
  const char* display = std::getenv("ZRV_DISPLAY");
  const std::string suffix = display != nullptr && std::string(display) == "sdl" ? "-sdl" : "";
  const std::string all = (folder / ("list-controls" + suffix + ".png")).string();
  ASSERT_TRUE(saveWindowPng(f->window(), all));
  // The open drop-down list is a window of its own.
  ComboBox& c = f->get<ComboBox>("cboList");
  SendMessageA(c.window(), CB_SHOWDROPDOWN, 1, 0);
  pump();
  const std::string dropped = (folder / ("combo-dropped" + suffix + ".png")).string();
  // A picture of the form's window would miss the drop-down list, so the whole screen is saved.
  ASSERT_TRUE(saveScreenPng(dropped));
  // Closed again so that the last picture shows the drive list alone.
  SendMessageA(c.window(), CB_SHOWDROPDOWN, 0, 0);
  SendMessageA(f->get<DriveListBox>("drvDrives").window(), CB_SHOWDROPDOWN, 1, 0);
  pump();
  const std::string drives = (folder / ("drives-dropped" + suffix + ".png")).string();
  ASSERT_TRUE(saveScreenPng(drives));
  std::printf("screenshots: %s %s %s\n", all.c_str(), dropped.c_str(), drives.c_str());
}

}  // namespace
}  // namespace zrv::forms
