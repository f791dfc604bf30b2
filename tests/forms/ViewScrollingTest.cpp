// The list view and the tree view scrolling (scroll bars, wheel, keys; the current entry kept in
// sight; a list of 100,000 rows) and renaming entries in place (LabelEdit, StartLabelEdit,
// BeforeLabelEdit and AfterLabelEdit), driven through the window layer's input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeView.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

// Drives a list view and a tree view on one small form through clicks, keys, the wheel and scroll
// messages, then checks the first row shown, the bars, the selection and the result of renaming
// entries. The fixture loads the form but does not show it, so a test usually fills a view first
// and then calls show(). Expected positions are worked out from the number of whole rows the
// control reports, not from fixed row heights. The rename cases sit in one table that a template
// runs against both views. The automatic rename test and its waits use real time, running the
// event loop meanwhile.
constexpr const char* kScrollDesign = R"(ZRVFORM 1
Begin Form frmScroll
  Caption = "Scrolling"
  Width = 9600
  Height = 6000
  Begin ListView lvwRows
    Left = 120
    Top = 120
    Width = 6000
    Height = 3000
    View = 3
    Begin ColumnHeader colName
      Text = "Name"
      Width = 2400
    End
    Begin ColumnHeader colSize
      Text = "Size"
      Width = 1500
    End
  End
  Begin TreeView tvwTree
    Left = 6240
    Top = 120
    Width = 3000
    Height = 3000
  End
  Begin TextBox txtOther
    Left = 120
    Top = 3300
    Width = 2000
    Height = 300
  End
End
)";

// Pads the number to six digits, so row 7 reads "Row 000007". The longest int32_t takes 11
// characters, so the text fits the 32 bytes without being cut.
std::string rowName(int32_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Row %06d", static_cast<int>(i));
  return buf;
}

// Holds a form that is new for each test. The form is released before the base fixture's own
// teardown, the reverse of the order in SetUp.
class ViewScrollingTest : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form = make<Form>(std::string_view(kScrollDesign));
    form->loadForm();
  }
  void TearDown() override {
    form.reset();
    FormTest::TearDown();
  }
  ListView& list() { return form->control<ListView>("lvwRows"); }
  TreeView& tree() { return form->control<TreeView>("tvwTree"); }

  // The second column holds the plain index, while the first holds rowName(i), which is what tests
  // compare the selected entry with.
  void fill(int32_t rows) {
    const Variant none = Variant::missing();
    for (int32_t i = 0; i < rows; ++i)
      list().ListItemsObject()->Add(none, none, Variant(rowName(i)), none, none)->setSubItems(1, std::to_string(i));
  }
  void show() {
    form->show();
    pump();
  }
  // Whether the entry is wholly inside the area entries show in (above the bars, below the header).
  bool inSight(ListItem& item) {
    // Starts from the client area less the 2-pixel border and gives up the strip of whichever bars
    // are showing. A bar's own edge is the limit, so its thickness need not be known here.
    const RECT r = list().itemRect(item);
    RECT client{};
    user::GetClientRect(list().window(), &client);
    int bottom = client.bottom - 2;
    int right = client.right - 2;
    if (const ScrollPart* h = list().horizontalBar()) bottom = h->rect().top;
    if (const ScrollPart* v = list().verticalBar()) right = v->rect().left;
    // An empty rectangle counts as out of sight. The right edge is not checked in the report view,
    // where a row may be wider than the control and still count as shown.
    return r.right > r.left && r.top >= 2 && r.bottom <= bottom && (list().View() == lvwReport || r.right <= right);
  }
  // Needs a selected entry: the result of the cast is dereferenced without a check, so tests click
  // a row before calling this. The reference is good only while the list keeps the entry.
  ListItem& current() { return *std::dynamic_pointer_cast<ListItem>(list().SelectedItem()); }

  Ref<Form> form;
};

TEST_F(ViewScrollingTest, AHundredThousandRowsScrollByWheelAndKeysWithTheSelectionInSight) {
  constexpr int32_t kRows = 100000;
  fill(kRows);
  show();
  ListView& lv = list();
  const ScrollPart* bar = lv.verticalBar();
  ASSERT_NE(bar, nullptr);
  // The bar's span is the highest first row, which is the row count less the whole rows that fit.
  // With a span of 99,990 the page is 10. A span of 0 gives 0 and stops the test at the next
  // check.
  const int32_t page = bar->span() > 0 ? kRows - bar->span() : 0;  // whole rows shown
  ASSERT_GT(page, 5);
  EXPECT_EQ(lv.horizontalBar(), nullptr);

  TestDriver::clickAt("frmScroll.lvwRows", 30, 30);
  ASSERT_EQ(current().Text(), rowName(0));
  EXPECT_EQ(lv.topIndex(), 0);

  // The wheel scrolls three rows a notch and leaves the selection where it is.
  user::input::mouseWheel(-120);
  EXPECT_EQ(lv.topIndex(), 3);
  // Two notches in one event move six rows on from row 3, which gives 9.
  user::input::mouseWheel(-240);
  EXPECT_EQ(lv.topIndex(), 9);
  EXPECT_EQ(current().Text(), rowName(0));
  EXPECT_FALSE(inSight(current()));
  // Ten notches up would be thirty rows, but only nine lie above, so the position has to stop at
  // 0.
  user::input::mouseWheel(120 * 10);
  EXPECT_EQ(lv.topIndex(), 0) << "not above the first row";

  // Keys move the current row and bring it into sight.
  struct KeyCase {
    const char* keys;
    int32_t row;  // the current row after them
    int32_t top;  // the first row shown
  };
  // The cases run in order, each starting from where the one before ended, so they cannot be
  // reordered alone. With a page of 10 the current rows are 2, 9, 18, 9, 99999, 99998 and 0, and
  // the first rows shown are 0, 0, 9, 9, 99990, 99990 and 0. Neighbouring pages share one row,
  // which is why the second Page Down reaches 18 and not 19.
  const std::vector<KeyCase> cases = {
      {"{DOWN}{DOWN}", 2, 0},
      {"{PGDN}", page - 1, 0},              // the last whole row shown
      {"{PGDN}", 2 * page - 2, page - 1},   // then a page on
      {"{PGUP}", page - 1, page - 1},       // the first row shown
      {"{END}", kRows - 1, kRows - page},
      {"{UP}", kRows - 2, kRows - page},
      {"{HOME}", 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    TestDriver::keys(c.keys);
    EXPECT_EQ(current().Text(), rowName(c.row));
    EXPECT_EQ(lv.topIndex(), c.top);
    EXPECT_TRUE(inSight(current()));
    EXPECT_EQ(lv.count(), kRows);
  }
  // EnsureVisible from code does the same.
  lv.itemAt(54321).EnsureVisible();
  EXPECT_TRUE(inSight(lv.itemAt(54321)));
  // The list stood at the top after Home, so scrolling down just far enough leaves the entry as
  // the last whole row. With a page of 10 the first row shown is 54312.
  EXPECT_EQ(lv.topIndex(), 54321 - page + 1);
}

TEST_F(ViewScrollingTest, EveryViewShowsItsBarAndKeepsTheCurrentEntryInSight) {
  struct ViewCase {
    int16_t view;
    bool vertical;  // which bar shows
  };
  fill(300);
  show();
  ListView& lv = list();
  // The list view is the one case with a horizontal bar, and the two checks on the bars expect
  // exactly one of them in each view.
  for (const ViewCase c : {ViewCase{lvwIcon, true}, ViewCase{lvwSmallIcon, true}, ViewCase{lvwList, false},
                           ViewCase{lvwReport, true}}) {
    SCOPED_TRACE("View " + std::to_string(c.view));
    lv.setView(c.view);
    pump();
    EXPECT_EQ(lv.verticalBar() != nullptr, c.vertical);
    EXPECT_EQ(lv.horizontalBar() != nullptr, !c.vertical);
    // The report view has a header, so the click goes lower there to reach the first row. It must
    // land on entry 0, so this also checks that a change of view leaves the list at its start,
    // whatever the wheel and Page Down of the round before did.
    TestDriver::clickAt("frmScroll.lvwRows", 20, c.view == lvwReport ? 30 : 10);
    ASSERT_EQ(current().Text(), rowName(0));
    TestDriver::keys("{END}");
    EXPECT_EQ(current().Text(), rowName(299));
    EXPECT_TRUE(inSight(current()));
    EXPECT_GT(lv.topIndex(), 0);
    TestDriver::keys("{HOME}");
    EXPECT_EQ(lv.topIndex(), 0);
    EXPECT_TRUE(inSight(current()));
    user::input::mouseWheel(-120);
    // The wheel step differs by view, and so does the unit: in the list view topIndex counts
    // columns, not entries.
    EXPECT_EQ(lv.topIndex(), c.view == lvwList ? 1 : 3) << "a column a notch in the list view";
    TestDriver::keys("{PGDN}");
    EXPECT_TRUE(inSight(current()));
  }
}

TEST_F(ViewScrollingTest, TheBarsScrollWhenClickedAndAWideReportScrollsSideways) {
  fill(100);
  show();
  ListView& lv = list();
  TestDriver::clickAt("frmScroll.lvwRows", 30, 30);
  const ScrollPart* bar = lv.verticalBar();
  ASSERT_NE(bar, nullptr);
  const int32_t page = 100 - bar->span();
  // Clicks the middle of one part of a bar. The part's rectangle is used directly as a position in
  // the control, so both must count pixels from the same corner.
  auto clickIn = [&](const ScrollPart& part, ScrollPart::Area area) {
    const RECT r = part.areaRect(area);
    TestDriver::clickAt("frmScroll.lvwRows", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  clickIn(*bar, ScrollPart::kLineDown);
  EXPECT_EQ(lv.topIndex(), 1);
  clickIn(*lv.verticalBar(), ScrollPart::kPageDown);
  // The steps build on each other. With a page of 11 the first row goes 1, 12, 11, and then 89 at
  // the bottom.
  EXPECT_EQ(lv.topIndex(), 1 + page);
  clickIn(*lv.verticalBar(), ScrollPart::kLineUp);
  EXPECT_EQ(lv.topIndex(), page);
  user::SendMessageA(lv.window(), user::WM_VSCROLL, user::SB_BOTTOM, 0);
  EXPECT_EQ(lv.topIndex(), 100 - page);
  EXPECT_EQ(lv.verticalBar()->pos(), 100 - page) << "the thumb follows";
  EXPECT_EQ(current().Text(), rowName(0)) << "scroll bars move no selection";

  // Columns wider than the control: a horizontal bar, scrolled by the arrows and Left/Right.
  EXPECT_EQ(lv.horizontalBar(), nullptr);
  lv.ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(), Variant("Type"), Variant(3000.0f),
                                Variant::missing(), Variant::missing());
  pump();
  const ScrollPart* wide = lv.horizontalBar();
  ASSERT_NE(wide, nullptr);
  // The new column's 3000 twips are 200 pixels at 15 twips each, so the three columns take 460.
  // The span is the part that does not fit: with a bar 380 pixels long it is 80.
  EXPECT_EQ(wide->span(), 160 + 100 + 200 - (wide->rect().right - wide->rect().left));
  clickIn(*wide, ScrollPart::kLineDown);
  EXPECT_GT(lv.scrollX(), 0);
  // Enough presses to reach the end; the offset has to stop at the span and not run past the last
  // column.
  TestDriver::keys("{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}");
  EXPECT_EQ(lv.scrollX(), wide->span()) << "up to the last column's end";
  // The header scrolls with the rows: the first column (160 pixels) now ends 160 - scrollX
  // pixels into the control (after its 2-pixel border).
  std::string clicked;
  // Declared after the string its handler writes to, so the connection is destroyed first.
  ScopedConnection watch = lv.ColumnClick.connect([&](Ref<ColumnHeader> c) { clicked = c->Text(); });
  // With the offset at 80 the columns meet at pixel 82, and the clicks go to 78 and 86, one on
  // each side. A header that stayed put while the rows moved would report "Name" for both.
  const int boundary = 2 + 160 - lv.scrollX();
  TestDriver::clickAt("frmScroll.lvwRows", boundary - 4, 8);
  EXPECT_EQ(clicked, "Name");
  TestDriver::clickAt("frmScroll.lvwRows", boundary + 4, 8);
  EXPECT_EQ(clicked, "Size");
}

TEST_F(ViewScrollingTest, TheTreeScrollsByBarWheelAndKeys) {
  TreeView& tv = tree();
  const Variant none = Variant::missing();
  for (int i = 0; i < 200; ++i)
    tv.NodesObject()->Add(none, none, Variant("k" + std::to_string(i)), Variant(rowName(i)), none, none);
  show();
  const ScrollPart* bar = tv.verticalBar();
  ASSERT_NE(bar, nullptr);
  const int32_t page = tv.GetVisibleCount();
  EXPECT_EQ(bar->span(), 200 - page);
  EXPECT_EQ(tv.horizontalBar(), nullptr);
  TestDriver::clickAt("frmScroll.tvwTree", 40, 8);
  ASSERT_EQ(tv.selectedNode()->Text(), rowName(0));
  user::input::mouseWheel(-120);
  EXPECT_EQ(tv.topIndex(), 3);
  TestDriver::keys("{PGDN}");
  // Page Down counts from the rows in sight, not from the selected row 0 that the wheel left above
  // them. With a page of 12 and row 3 on top, the selection goes to row 14.
  EXPECT_EQ(tv.selectedNode()->Text(), rowName(3 + page - 1)) << "the last whole row shown";
  TestDriver::keys("{END}");
  EXPECT_EQ(tv.topIndex(), 200 - page);
  // A rectangle with some height is taken as the sign that the node is in sight.
  const RECT last = tv.nodeRect(*tv.selectedNode());
  EXPECT_GT(last.bottom, last.top) << "the last node in sight";
  TestDriver::keys("{HOME}");
  EXPECT_EQ(tv.topIndex(), 0);
  user::SendMessageA(tv.window(), user::WM_VSCROLL, user::SB_PAGEDOWN, 0);
  EXPECT_EQ(tv.topIndex(), page);

  // A label wider than the control brings the horizontal bar.
  tv.NodesObject()->Add(none, none, Variant("wide"), Variant(std::string(80, 'W')), none, none);
  pump();
  const ScrollPart* wide = tv.horizontalBar();
  ASSERT_NE(wide, nullptr);
  user::SendMessageA(tv.window(), user::WM_HSCROLL, user::SB_RIGHT, 0);
  EXPECT_EQ(tv.scrollX(), wide->span());
}

// ---- label editing ----------------------------------------------------------------------------------

// What the handlers do and what they saw.
struct EditScript {
  int16_t cancelBefore = 0;
  int16_t cancelAfter = 0;
  std::string replaceWith;  // set as NewString when not empty
  // "Before" comes first, then "After(cancel,text)" with the values as the handler received them,
  // before it changes them.
  std::vector<std::string> log;
};

// One rename, starting from the text "Old name", with what the handlers answer and what must come
// of it. The same rows serve both views, so nothing here may depend on the kind of entry.
struct EditCase {
  const char* what;
  const char* keys;    // typed into the field ("" leaves it)
  int16_t cancelBefore;
  int16_t cancelAfter;
  const char* replaceWith;
  bool clickAway;      // ends the edit by clicking another control instead of a key
  const char* after;   // the AfterLabelEdit seen ("" none)
  const char* text;    // the entry's text afterwards
};

// Typing replaces the whole label, so the field has to open with its text selected. Esc still
// raises AfterLabelEdit, with an empty string. In the focus case Shift+Left twice selects "me" and
// x replaces it, giving "Old nax". In the editing case two Backspaces leave "Old na", Delete at
// the start leaves "ld na", and X makes "Xld na". A refusal in BeforeLabelEdit opens no field, so
// no second event is expected.
const std::vector<EditCase> kEditCases = {
    {"Enter commits", "New name{ENTER}", 0, 0, "", false, "After(0,New name)", "New name"},
    {"Esc keeps the old text", "New name{ESC}", 0, 0, "", false, "After(0,)", "Old name"},
    {"Cancel in AfterLabelEdit", "New name{ENTER}", 0, 1, "", false, "After(0,New name)", "Old name"},
    {"the handler rewrites it", "new{ENTER}", 0, 0, "Renamed", false, "After(0,new)", "Renamed"},
    {"the focus leaving commits", "{END}+{LEFT}+{LEFT}x", 0, 0, "", true, "After(0,Old nax)", "Old nax"},
    {"Backspace and Delete", "{END}{BS}{BS}{HOME}{DEL}X{ENTER}", 0, 0, "", false, "After(0,Xld na)", "Xld na"},
    {"Cancel in BeforeLabelEdit", "", 1, 0, "", false, "", "Old name"},
};

// The caller must select the entry first, since StartLabelEdit is given none. A failed ASSERT
// leaves only this function, so the caller's loop goes on to the next case.
template <class View, class Entry>
void runEditCase(View& view, Entry& entry, const EditCase& c, int16_t labelEdit) {
  SCOPED_TRACE(c.what);
  // The case that clicks away leaves the focus in the text box, and the case before may have
  // renamed the entry, so both are put back here.
  view.SetFocus();
  entry.setText("Old name");
  view.setLabelEdit(labelEdit);
  EditScript script{c.cancelBefore, c.cancelAfter, c.replaceWith, {}};
  // Both connections end with this call. If they outlived it, the next case would run these
  // handlers too, writing to a script that no longer exists.
  ScopedConnection before = view.BeforeLabelEdit.connect([&](int16_t& cancel) {
    script.log.push_back("Before");
    cancel = script.cancelBefore;
  });
  ScopedConnection after = view.AfterLabelEdit.connect([&](int16_t& cancel, std::string& newString) {
    script.log.push_back("After(" + std::to_string(cancel) + "," + newString + ")");
    cancel = script.cancelAfter;
    if (!script.replaceWith.empty()) newString = script.replaceWith;
  });
  view.StartLabelEdit();
  ASSERT_FALSE(script.log.empty());
  EXPECT_EQ(script.log.front(), "Before");
  if (c.cancelBefore != 0) {
    EXPECT_EQ(view.labelEditor(), nullptr);
  } else {
    ASSERT_NE(view.labelEditor(), nullptr);
    EXPECT_EQ(view.labelEditor()->text(), "Old name");
    // The keys below go to the window with the focus, so the field must have taken it.
    EXPECT_EQ(user::GetFocus(), view.labelEditor()->window());
    TestDriver::keys(c.keys);
    if (c.clickAway) TestDriver::click("frmScroll.txtOther");
    EXPECT_EQ(view.labelEditor(), nullptr) << "the edit ended";
  }
  // The second entry is missing when the edit was refused, which then matches the empty string in
  // the table.
  const std::string seen = script.log.size() > 1 ? script.log[1] : "";
  EXPECT_EQ(seen, c.after);
  EXPECT_EQ(entry.Text(), c.text);
  // Left out for the click on the text box, where the focus rightly stays with the control
  // clicked.
  if (!c.clickAway) EXPECT_EQ(user::GetFocus(), view.window()) << "the focus back in the view";
}

TEST_F(ViewScrollingTest, ListViewLabelEditCommitsAndCancels) {
  fill(50);
  show();
  ListView& lv = list();
  lv.SetFocus();
  for (const EditCase& c : kEditCases) {
    // Selected anew for each case, because runEditCase starts the edit on the current entry.
    lv.setSelectedItem(lv.itemAt(7).self());
    runEditCase(lv, lv.itemAt(7), c, 1);
  }
}

TEST_F(ViewScrollingTest, TreeViewLabelEditCommitsAndCancels) {
  TreeView& tv = tree();
  const Variant none = Variant::missing();
  Ref<Node> root = tv.NodesObject()->Add(none, none, Variant("root"), Variant("Root"), none, none);
  Ref<Node> child = tv.NodesObject()->Add(Variant("root"), Variant(int16_t{tvwChild}), Variant("child"),
                                          Variant("Child"), none, none);
  show();
  tv.SetFocus();
  for (const EditCase& c : kEditCases) {
    tv.setSelectedItem(child);
    runEditCase(tv, *child, c, 1);
  }
}

// With LabelEdit automatic a click on the current entry's label starts the edit once the
// double-click time has passed; manual leaves it to StartLabelEdit; a click on another entry only
// selects it.
TEST_F(ViewScrollingTest, AutomaticLabelEditStartsOnAClickOnTheCurrentEntry) {
  fill(20);
  show();
  ListView& lv = list();
  // Returns as soon as the field appears and gives up after three seconds, so a slow machine does
  // not fail the test and a missing field does not hang it.
  auto waitForEditor = [&](auto& view) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (view.labelEditor() == nullptr && std::chrono::steady_clock::now() < until)
      EventLoop::current().waitFor(std::chrono::milliseconds(20));
    return view.labelEditor() != nullptr;
  };
  // Longer than the double-click time, running the loop meanwhile.
  auto settle = [] {
    // Waits out the full delay, because the absence of a field proves nothing until the time for
    // it to open has passed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLabelEditDelayMs + 200);
    while (std::chrono::steady_clock::now() < until) EventLoop::current().waitFor(std::chrono::milliseconds(20));
  };
  const RECT third = lv.itemRect(lv.itemAt(2));
  TestDriver::clickAt("frmScroll.lvwRows", third.left + 30, third.top + 5);
  // Besides giving a field time to appear, the wait keeps the next click from counting as the
  // second half of a double click.
  settle();
  EXPECT_EQ(lv.labelEditor(), nullptr) << "the first click selects";
  TestDriver::clickAt("frmScroll.lvwRows", third.left + 30, third.top + 5);
  // The design sets no LabelEdit for either control, so this relies on automatic being the
  // default.
  ASSERT_TRUE(waitForEditor(lv));
  TestDriver::keys("Third{ENTER}");
  EXPECT_EQ(lv.itemAt(2).Text(), "Third");

  // From here only StartLabelEdit may open a field, so the same click on the same current entry
  // must do nothing.
  lv.setLabelEdit(1);
  settle();
  TestDriver::clickAt("frmScroll.lvwRows", third.left + 30, third.top + 5);
  settle();
  EXPECT_EQ(lv.labelEditor(), nullptr) << "manual";

  TreeView& tv = tree();
  const Variant none = Variant::missing();
  tv.NodesObject()->Add(none, none, Variant("a"), Variant("Alpha"), none, none);
  tv.NodesObject()->Add(none, none, Variant("b"), Variant("Beta"), none, none);
  pump();
  TestDriver::clickAt("frmScroll.tvwTree", 30, 8);
  settle();
  EXPECT_EQ(tv.labelEditor(), nullptr);
  TestDriver::clickAt("frmScroll.tvwTree", 30, 8);
  ASSERT_TRUE(waitForEditor(tv));
  TestDriver::keys("{ESC}");
  EXPECT_EQ(tv.labelEditor(), nullptr);
  EXPECT_EQ(tv.selectedNode()->Text(), "Alpha");
}

// A picture of a long list scrolled down, for people to look at; the scrolled rows are the ones
// painted.
TEST_F(ViewScrollingTest, SnapshotOfAScrolledListView) {
  fill(5000);
  show();
  ListView& lv = list();
  TestDriver::clickAt("frmScroll.lvwRows", 30, 30);
  TestDriver::keys("{PGDN}{PGDN}{PGDN}{DOWN}");
  // The keys leave the current row at the bottom edge. One notch moves the list three rows on
  // without moving the selection, so the highlighted row stays in the picture a little above the
  // bottom.
  user::input::mouseWheel(-120);
  pump();
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  const std::string png = (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / "listview-scrolled-headless.png").string();
  // Written before the pixel checks, so the picture is there to look at even when one of them
  // fails.
  ASSERT_TRUE(TestDriver::snapshot("frmScroll", png));
  // The window's pixels: the first row shown is the one the list says, highlighted where selected.
  std::vector<uint32_t> pixels;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(user::captureWindow(form->window(), pixels, w, h));
  RECT frame{};
  user::GetWindowRect(form->window(), &frame);
  user::POINT origin{0, 0};
  user::ClientToScreen(lv.window(), &origin);
  const RECT sel = lv.itemRect(current());
  // An empty rectangle would mean the row is scrolled out, and the sample below would then be
  // taken from some other place.
  ASSERT_GT(sel.bottom, sel.top);
  // The captured pixels start at the form window's corner, while the row's rectangle is relative
  // to the list. The list's origin on the screen less the frame's corner joins the two. The few
  // pixels added move the sample just inside the row's corner.
  const int x = origin.x - frame.left + sel.left + 4;
  const int y = origin.y - frame.top + sel.top + 2;
  const uint32_t lit = user::GetSysColor(gdi::COLOR_HIGHLIGHT);
  const uint32_t at = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  // A system colour keeps red in its low byte and the captured pixel keeps blue there, so the
  // outer bytes are swapped: 0xD77800 becomes 0x0078D7. The mask drops the pixel's top byte, which
  // is no part of the colour.
  EXPECT_EQ(at & 0xFFFFFFu, ((lit & 0xFF) << 16) | (lit & 0xFF00) | ((lit >> 16) & 0xFF));
  EXPECT_GT(lv.topIndex(), 0);
}

}  // namespace
}  // namespace zrv::forms
