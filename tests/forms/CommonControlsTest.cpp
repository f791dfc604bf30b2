// The toolbar, progress bar, date picker, flat scroll bar and tabbed dialog on the second sample
// form, driven as a user drives them.
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/TempFile.h"
#include "platform/forms/TestDriver.h"
#include "tests/forms/CommonControlsForm.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

// Stands outside the unnamed namespace because the form class comes from a header and belongs to
// zrv::forms itself.
ZRV_CLASS(frmControls, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;

// Returns 0 when the call goes through, so a 0 in the tables below means that success is expected.
// Exceptions other than Error are not caught and fail the test.
int32_t errorOfCall(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

class CommonControlsTest : public FormTest {
 protected:
  // Undoes the locale::set of the tests that need fixed day names. It runs after a failed
  // assertion as well, so a later test doesn't inherit the language.
  void TearDown() override {
    locale::reload();
    FormTest::TearDown();
  }
  // The form loaded and shown, its log empty.
  static Ref<frmControls> shown() {
    auto f = make<frmControls>();
    f->show();
    pump();
    // Events raised by loading and showing are dropped here, which lets the tests compare the
    // whole log and not just its end.
    f->log.clear();
    return f;
  }
  // A click on a toolbar button's main part, or on a drop-down's arrow.
  static void clickButton(Toolbar& bar, const std::string& key, bool arrow = false) {
    const RECT r = bar.buttonRect(*bar.button(Variant(key)));
    // The arrow is hit half its width in from the right edge, the main part in the middle of the
    // whole rectangle: 0 to 23 gives 11. On a drop-down button that middle stays on the main part
    // as long as the arrow is the narrower of the two.
    const int x = arrow ? r.right - Toolbar::kArrowWidth / 2 : (r.left + r.right - (arrow ? 0 : 1)) / 2;
    TestDriver::clickAt("frmControls.barTools", x, (r.top + r.bottom) / 2);
  }
};

TEST_F(CommonControlsTest, EveryControlIsMadeByNameWithItsMembersAndTypeName) {
  auto f = make<frmControls>();
  struct Case {
    const char* progId;
    const char* typeName;
    const char* member;  // one of its own members
  };
  const Case cases[] = {
      {"MSComctlLib.Toolbar", "Toolbar", "Buttons"},     {"MSComctlLib.ProgressBar", "ProgressBar", "Max"},
      {"MSComCtl2.DTPicker", "DTPicker", "CustomFormat"}, {"MSComCtl2.FlatScrollBar", "FlatScrollBar", "LargeChange"},
      {"TabDlg.SSTab", "SSTab", "TabCaption"},
  };
  ObjectRef controls = f->Controls();
  for (const Case& c : cases) {
    const std::string name = std::string("dyn") + c.typeName;
    ObjectRef made = dispatch::invoke(controls, "Add", c.progId, name).toObject();
    ASSERT_TRUE(made) << c.progId;
    EXPECT_EQ(made->typeName(), c.typeName);
    // Looks the name up in the class's member table without calling it, so a member that needs
    // arguments can be checked too.
    EXPECT_NE(made->classInfo().member(c.member), nullptr) << c.progId;
    EXPECT_FALSE(dispatch::get(made, "Visible").toBool()) << c.progId;  // added by code: hidden
    EXPECT_EQ(errorOfCall([&] { dispatch::get(made, "NoSuchMember"); }), err::NoMember) << c.progId;
  }
  // The described ones, by name through the form.
  EXPECT_EQ(f->Controls()->Item(Variant("datFrom"))->typeName(), "DTPicker");
  // The pages of the tabbed dialog are controls of the form as well and are found by their own
  // names.
  EXPECT_EQ(f->Controls()->Item(Variant("pagVersion"))->typeName(), "TabPage");
}

TEST_F(CommonControlsTest, ToolbarButtonsFollowTheKeyedCollectionRules) {
  auto f = make<frmControls>();
  f->loadForm();
  ObjectRef bar = f->Controls()->Item(Variant("barTools"));
  ObjectRef buttons = dispatch::get(bar, "Buttons").toObject();
  EXPECT_EQ(dispatch::get(buttons, "Count").toLong(), 10);
  const Variant none = Variant::missing();
  // The entries run in order on one toolbar of ten buttons. Item takes positions 1 to 10, so 0 and
  // 11 are refused, and keys are compared with their case, so "CUT" doesn't find "cut". A taken
  // key is refused both when adding a button and when renaming one.
  const std::vector<std::pair<std::function<void()>, int32_t>> failures = {
      {[&] { dispatch::invoke(buttons, "Add", none, "cut"); }, err::KeyNotUnique},
      {[&] { dispatch::invoke(buttons, "Item", "CUT"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(buttons, "Item", 11); }, err::ElementNotFound},
      {[&] { dispatch::invoke(buttons, "Item", 0); }, err::ElementNotFound},
      {[&] { dispatch::invoke(buttons, "Add", 12, "late"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(buttons, "Add", none, "odd", "x", 6); }, err::InvalidPropertyValue},
      {[&] { dispatch::let(dispatch::invoke(buttons, "Item", "copy").toObject(), "Key", Variant("cut")); },
       err::KeyNotUnique},
      {[&] { dispatch::let(dispatch::invoke(buttons, "Item", 1).toObject(), "Width", Variant(-15)); },
       err::InvalidPropertyValue},
      {[&] { dispatch::let(dispatch::invoke(buttons, "Item", "cut").toObject(), "Value", Variant(2)); },
       err::InvalidPropertyValue},
      {[&] { dispatch::invoke(buttons, "Remove", "nothing"); }, err::ElementNotFound},
      {[&] { dispatch::set(bar, "ImageList", bar); }, err::TypeMismatch},
  };
  for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(errorOfCall(failures[i].first), failures[i].second) << i;
  // No refused call may leave a button behind or take one away.
  EXPECT_EQ(dispatch::get(buttons, "Count").toLong(), 10);

  // Described buttons keep their settings; inserting by position renumbers those after it.
  ObjectRef color = dispatch::invoke(buttons, "Item", "color").toObject();
  EXPECT_EQ(dispatch::get(color, "Index").toLong(), 9);
  EXPECT_EQ(dispatch::get(color, "Style").toLong(), tbrDropdown);
  EXPECT_EQ(dispatch::get(color, "ToolTipText").toString(), "Farbe bestimmen");
  // Image holds the key of a picture in the image list here, not its number.
  EXPECT_EQ(dispatch::get(color, "Image").toString(), "color");
  EXPECT_EQ(dispatch::get(dispatch::invoke(buttons, "Item", "left").toObject(), "Value").toLong(), tbrPressed);
  // Going in at position 1 moves all the others back by one, so "color" goes from 9 to 10 and
  // returns to 9 after the removal.
  ObjectRef added = dispatch::invoke(buttons, "Add", 1, "first", "First").toObject();
  EXPECT_EQ(dispatch::get(added, "Index").toLong(), 1);
  EXPECT_EQ(dispatch::get(color, "Index").toLong(), 10);
  dispatch::invoke(buttons, "Remove", "first");
  // The reference keeps the removed button alive. Index 0 lies outside the positions, which start
  // at 1, and shows that it belongs to no toolbar; its place on the bar can then no longer be
  // asked for and raises an error.
  EXPECT_EQ(dispatch::get(added, "Index").toLong(), 0);
  EXPECT_EQ(dispatch::get(color, "Index").toLong(), 9);
  EXPECT_EQ(errorOfCall([&] { dispatch::get(added, "Left"); }), err::ElementNotFound);
}

TEST_F(CommonControlsTest, ToolbarClicksAndDropDownsByKey) {
  auto f = shown();
  Toolbar& bar = f->control<Toolbar>("barTools");
  // The last row of the table clicks this button and expects nothing in the log.
  bar.button(Variant("copy"))->setEnabled(false);
  struct Case {
    const char* key;
    bool arrow;
    const char* logged;  // "" for nothing
  };
  const Case cases[] = {
      {"cut", false, "ButtonClick cut"},          {"bold", false, "ButtonClick bold"},
      {"right", false, "ButtonClick right"},      {"color", true, "ButtonDropDown color"},
      {"color", false, "ButtonClick color"},      {"copy", false, ""},
  };
  // The clicks add up on one toolbar, and the checks after the loop read the state they leave:
  // "bold" clicked once, and "right" clicked while "left" was pressed by the design.
  for (const Case& c : cases) {
    f->log.clear();
    clickButton(bar, c.key, c.arrow);
    // An empty text must become an empty list; a list holding one empty text would not equal an
    // empty log.
    const std::vector<std::string> expected = *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{};
    EXPECT_EQ(f->log, expected) << c.key << (c.arrow ? " arrow" : "");
  }
  // A check button stays pressed until the next click; a group button releases its neighbours.
  EXPECT_EQ(bar.button(Variant("bold"))->Value(), tbrPressed);
  EXPECT_EQ(bar.button(Variant("right"))->Value(), tbrPressed);
  EXPECT_EQ(bar.button(Variant("left"))->Value(), tbrUnpressed);
  // The second click on the check button releases it again.
  clickButton(bar, "bold");
  EXPECT_EQ(bar.button(Variant("bold"))->Value(), tbrUnpressed);

  // A press that leaves the button before the release is no click; neither is one on a place
  // holder.
  f->log.clear();
  const RECT cut = bar.buttonRect(*bar.button(Variant("cut")));
  TestDriver::mouseMoveTo("frmControls.barTools", cut.left + 3, cut.top + 3);
  TestDriver::mouseDown("frmControls.barTools");
  TestDriver::mouseMoveTo("frmControls.barTools", cut.right + 40, cut.top + 3);
  // The release comes 40 pixels to the right of the button that was pressed.
  TestDriver::mouseUp();
  TestDriver::clickAt("frmControls.barTools", 10, 10);
  EXPECT_TRUE(f->log.empty());
}

TEST_F(CommonControlsTest, ToolbarPlacesControlsOverPlaceHoldersAndWrapsItsRows) {
  auto f = shown();
  Toolbar& bar = f->control<Toolbar>("barTools");
  ComboBox& font = f->control<ComboBox>("lstFont");
  ComboBox& size = f->control<ComboBox>("lstSize");
  Ref<Button> holder = bar.button(Variant(1));
  // There are 15 twips to a pixel here, so the place holder is 117 pixels wide. The two checks
  // below make sure that the font list lies within it from left to right.
  EXPECT_FLOAT_EQ(holder->Width(), 1755);
  EXPECT_LE(holder->Left(), font.Left());
  EXPECT_GE(holder->Left() + holder->Width(), font.Left() + font.Width());
  Ref<Button> last = bar.button(Variant(bar.count()));
  // Form_Load moved the size list when the form was loaded, so this also checks that the buttons
  // had their final places by then and that showing the form didn't shift them.
  EXPECT_FLOAT_EQ(size.Left(), last->Left());
  EXPECT_FLOAT_EQ(size.Top(), last->Top() + font.Top());
  // 16-pixel pictures make 23 x 22-pixel buttons; one row and its margins make the toolbar 390
  // twips high, as designed.
  EXPECT_FLOAT_EQ(bar.ButtonWidth(), 23 * 15);
  EXPECT_FLOAT_EQ(bar.ButtonHeight(), 22 * 15);
  // A drop-down button is an ordinary one with the arrow's width added.
  EXPECT_FLOAT_EQ(bar.button(Variant("color"))->Width(), (23 + Toolbar::kArrowWidth) * 15);

  // Narrower: the buttons that no longer fit go to new rows and the toolbar grows with them.
  struct Case {
    float width;
    bool wrappable;
    int rows;
  };
  // At 15 twips to a pixel the widths are 435, 200 and 120 pixels. The narrowest needs four rows,
  // but with wrapping off the toolbar stays at one row however narrow it gets.
  for (const Case& c : {Case{6525, true, 1}, Case{3000, true, 2}, Case{1800, true, 4}, Case{1800, false, 1}}) {
    bar.setWrappable(c.wrappable);
    bar.setWidth(c.width);
    // Each row is 22 pixels high and the margins add 4: two rows give 48 pixels or 720 twips, four
    // rows 92 pixels or 1380 twips.
    EXPECT_FLOAT_EQ(bar.Height(), (c.rows * 22 + 4) * 15) << c.width;
    // The last button sits in the last row, 2 pixels below the upper margin's edge: in four rows
    // at 3 * 22 + 2 = 68 pixels, or 1020 twips.
    EXPECT_FLOAT_EQ(last->Top(), ((c.rows - 1) * 22 + 2) * 15) << c.width;
  }
}

TEST_F(CommonControlsTest, ProgressBarKeepsSinglePrecisionValuesInItsRange) {
  auto f = shown();
  ObjectRef bar = f->Controls()->Item(Variant("barProgress"));
  EXPECT_EQ(dispatch::get(bar, "Max").toDouble(), 200);
  EXPECT_EQ(dispatch::get(bar, "Value").toDouble(), 80);
  EXPECT_EQ(dispatch::get(bar, "Value").type(), VarType::Single);
  struct Step {
    const char* property;
    double value;
    int32_t error;
    float min, max, current;  // afterwards
  };
  // Each step starts from what the one before left behind, so their order matters. A refused step
  // must leave all three values alone. Once Max is 0 the range is empty and a Min of 1 would lie
  // above it; after Max has gone to 3.5, a Min of 1.5 is accepted and lifts the value from 0 to
  // 1.5.
  const Step steps[] = {
      {"Value", 2.25, 0, 0, 200, 2.25f},
      {"Value", 200.5, err::InvalidPropertyValue, 0, 200, 2.25f},
      {"Value", -1, err::InvalidPropertyValue, 0, 200, 2.25f},
      {"Max", -1, err::InvalidPropertyValue, 0, 200, 2.25f},
      {"Max", 2, 0, 0, 2, 2},            // a maximum below the value takes it along
      {"Max", 0, 0, 0, 0, 0},            // nothing to do: an empty bar
      {"Min", 1, err::InvalidPropertyValue, 0, 0, 0},
      {"Max", 3.5, 0, 0, 3.5f, 0},
      {"Min", 1.5, 0, 1.5f, 3.5f, 1.5f},  // and a minimum above it
      {"Value", 3.5, 0, 1.5f, 3.5f, 3.5f},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(errorOfCall([&] { dispatch::let(bar, s.property, Variant(s.value)); }), s.error)
        << s.property << " " << s.value;
    EXPECT_FLOAT_EQ(dispatch::get(bar, "Min").toSingle(), s.min) << s.property << " " << s.value;
    EXPECT_FLOAT_EQ(dispatch::get(bar, "Max").toSingle(), s.max) << s.property << " " << s.value;
    EXPECT_FLOAT_EQ(dispatch::get(bar, "Value").toSingle(), s.current) << s.property << " " << s.value;
  }
  // The filled part follows the share of the range: smooth exactly, blocks whole.
  auto& p = f->control<ProgressBar>("barProgress");
  p.setMin(0);
  p.setMax(100);
  p.setValue(50);
  // The bar fills the client area less 2 pixels on each side, so 204 leaves 200 to fill.
  const RECT client{0, 0, 204, 17};
  p.setScrolling(1);
  // Half of the 200 pixels.
  EXPECT_EQ(p.filledRect(client).right - p.filledRect(client).left, 100);
  p.setScrolling(0);
  // A block and its gap take 8 pixels. The smooth width of 100 is no multiple of 8, so this fails
  // if the setting is ignored.
  EXPECT_EQ((p.filledRect(client).right - p.filledRect(client).left) % 8, 0);
  p.setValue(100);
  // The full bar ends 2 pixels before the right edge; 200 pixels hold exactly 25 blocks.
  EXPECT_EQ(p.filledRect(client).right, 202);
}

// Needs neither the form nor the fixture, because the locale is handed to pickerText and the
// process's own is left alone.
TEST(DatePickerText, CustomFormatsInGermanEnglishAndFrench) {
  const Date tuesday = *datetime::fromParts(datetime::Parts{2024, 3, 5, 14, 7, 9, 0});
  // Half past midnight tells the hour forms apart: hh makes it 12, H makes it 0.
  const Date earlyMorning = *datetime::fromParts(datetime::Parts{2024, 12, 31, 0, 30, 5, 0});
  const Date dateOnly = *datetime::fromParts(datetime::Parts{1999, 1, 2, 0, 0, 0, 0});
  struct Case {
    const char* locale;
    Date value;
    const char* pattern;
    const char* text;
  };
  // A single y gives the last digit of the year, 4 for 2024, and yy gives 24. With h, 14 o'clock
  // becomes 2, and t and tt give one or two letters of AM or PM. Inside quotes a doubled quote
  // stands for one, and a quote that is never closed runs to the end. The texts use one byte per
  // character, hence \xE4 in the German month.
  const Case cases[] = {
      {"de-DE", tuesday, "yyyy-MM-dd, dddd  HH:mm:ss", "2024-03-05, Dienstag  14:07:09"},
      {"en-US", tuesday, "yyyy-MM-dd, dddd  HH:mm:ss", "2024-03-05, Tuesday  14:07:09"},
      {"de-DE", tuesday, "yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
      {"fr-FR", tuesday, "dddd d MMMM", "mardi 5 mars"},
      {"de-DE", tuesday, "ddd, d. MMMM yy", "Di, 5. M\xE4rz 24"},
      {"en-US", tuesday, "ddd MMM MMMM y", "Tue Mar March 4"},
      {"en-US", tuesday, "d/M/yy h:m:s tt", "5/3/24 2:7:9 PM"},
      {"en-US", earlyMorning, "hh:mm t", "12:30 A"},
      {"en-US", earlyMorning, "H:mm:ss", "0:30:05"},
      {"en-US", dateOnly, "dd.MM.yyyy HH:mm", "02.01.1999 00:00"},
      // Quoted text and letters that are no token stand as they are.
      {"en-US", tuesday, "'Heute ist' dddd", "Heute ist Tuesday"},
      {"en-US", tuesday, "\"day\" d", "day 5"},
      {"en-US", tuesday, "'It''s' H 'o''clock'", "It's 14 o'clock"},
      {"en-US", tuesday, "Q# d, KW", "Q# 5, KW"},
      {"en-US", tuesday, "'open", "open"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickerText(c.value, c.pattern, locale::forTag(c.locale)), c.text) << c.locale << " " << c.pattern;
  }
  // The fields a user edits: year, month, day, hours, minutes, seconds; names and literals not.
  const std::vector<PickerField> fields = pickerFields(tuesday, "yyyy-MM-dd, dddd  HH:mm:ss", locale::forTag("de-DE"));
  std::string editable;
  for (const PickerField& f : fields) editable += f.editable() ? 'E' : '.';
  // One sign per field, literals included. The three dots in the middle are the comma with its
  // space, the day's name and the two spaces before the hours.
  EXPECT_EQ(editable, "E.E.E...E.E.E");
}

TEST_F(CommonControlsTest, DatePickerTakesDatesAndTheUsersEdits) {
  // Set before the form is made, so that the picker shows German day names from the start.
  locale::set(locale::forTag("de-DE"));
  auto f = shown();
  ObjectRef picker = f->Controls()->Item(Variant("datFrom"));
  auto& p = f->control<DTPicker>("datFrom");
  EXPECT_EQ(p.text(), "2024-03-05, Dienstag  14:07:09");
  EXPECT_EQ(dispatch::get(picker, "Value").type(), VarType::Date);
  // Days count from Sunday as 1, which makes Tuesday 3.
  EXPECT_EQ(dispatch::get(picker, "DayOfWeek").toLong(), 3);

  // By code: dates, date texts and date-only values, no Change; what is no date raises 380.
  dispatch::let(picker, "Value", Variant(*datetime::fromParts(datetime::Parts{2023, 12, 24, 0, 0, 0, 0})));
  EXPECT_EQ(p.text(), "2023-12-24, Sonntag  00:00:00");
  // The fraction of a date's serial is the time of day, so a serial equal to its floor carries
  // none.
  EXPECT_EQ(dispatch::get(picker, "Value").toDate().serial, std::floor(dispatch::get(picker, "Value").toDouble()));
  dispatch::let(picker, "Value", Variant("2024-03-05 14:07:09"));
  EXPECT_EQ(p.text(), "2024-03-05, Dienstag  14:07:09");
  // A text that is no date, Null and Empty are all refused in the same way.
  for (const Variant& bad : {Variant("kein Datum"), Variant::null(), Variant()})
    EXPECT_EQ(errorOfCall([&] { dispatch::let(picker, "Value", bad); }), err::InvalidPropertyValue);
  EXPECT_EQ(errorOfCall([&] { dispatch::let(picker, "Format", Variant(4)); }), err::InvalidPropertyValue);
  // A proper date can be refused as well if it lies too far back.
  EXPECT_EQ(errorOfCall([&] { dispatch::let(picker, "Value", Variant("1500-01-01")); }), err::InvalidPropertyValue);
  // Covers everything since the form was shown: neither the accepted values nor the refused ones
  // raised Change.
  EXPECT_TRUE(f->log.empty());

  // The user: the year first, then the next fields; each change raises Change.
  TestDriver::get("frmControls.datFrom").SetFocus();
  struct Edit {
    const char* keys;
    const char* text;
    size_t changes;
  };
  // Field and value carry over from one row to the next. The first row takes the year to 2025, the
  // second the month to February. Five times down from day 5 gives 4, 3, 2, 1 and then 28, the
  // last day of February 2025, with the month unchanged and five events. The typed year raises one
  // event, not four. In the last row the surplus {RIGHT} stays on the seconds, which go from 09 to
  // 10.
  const Edit edits[] = {
      {"{UP}", "2025-03-05, Mittwoch  14:07:09", 1},
      {"{RIGHT}{DOWN}", "2025-02-05, Mittwoch  14:07:09", 1},
      {"{RIGHT}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", "2025-02-28, Freitag  14:07:09", 5},  // wraps in its month
      {"{LEFT}{LEFT}2023", "2023-02-28, Dienstag  14:07:09", 1},  // the year when all its digits are typed
      {"{RIGHT}{RIGHT}9", "2023-02-28, Dienstag  09:07:09", 1},  // after the year the month; the name is passed over
      {"{RIGHT}{RIGHT}{RIGHT}{UP}", "2023-02-28, Dienstag  09:07:10", 1},  // stops at the last
  };
  for (const Edit& e : edits) {
    f->log.clear();
    TestDriver::keys(e.keys);
    EXPECT_EQ(p.text(), e.text) << e.keys;
    // Compares the whole log, so the number of events must fit and no other event may be among
    // them.
    EXPECT_EQ(f->log, std::vector<std::string>(e.changes, "Change datFrom")) << e.keys;
  }

  // A disabled picker takes no input.
  dispatch::let(picker, "Enabled", Variant(false));
  // Emptied first, because the edits above have left their events in the log.
  f->log.clear();
  TestDriver::click("frmControls.datFrom");
  TestDriver::keys("{UP}");
  EXPECT_TRUE(f->log.empty());
}

TEST_F(CommonControlsTest, DatePickerCalendarDropsDownWithinMinAndMaxDate) {
  locale::set(locale::forTag("en-US"));
  auto f = shown();
  auto& p = f->control<DTPicker>("datFrom");
  // Minutes and seconds are fixed at 7 and 9, so the dates made here carry a time even when no
  // hour is given.
  auto date = [](int y, int m, int d, int h = 0) { return *datetime::fromParts(datetime::Parts{y, m, d, h, 7, 9, 0}); };
  // This limit lies at 00:07:09, yet the first step below must reach 3 March itself.
  p.setMinDate(Variant(date(2024, 3, 3)));
  p.setMaxDate(Variant(date(2024, 4, 10, 23)));
  p.setValue(Variant(date(2024, 3, 5, 14)));
  p.SetFocus();
  f->log.clear();
  TestDriver::keys("{F4}");
  ASSERT_TRUE(p.dropped());
  // The calendar works with whole days, so its day equals the floor of the value's serial, not the
  // value.
  EXPECT_EQ(p.calendarDay().serial, std::floor(date(2024, 3, 5).serial)) << "the value's day first";
  // Each step goes on from the day before it. Three times left from the 5th stops at the 3rd, and
  // two weeks down give the 17th. A page on would be 17 April and is cut back to the 10th. From 1
  // April, a week up is 25 March and one day right the 26th.
  struct Step {
    const char* keys;
    datetime::Parts day;
  } steps[] = {
      {"{LEFT}{LEFT}{LEFT}", {2024, 3, 3}},  // not before MinDate
      {"{DOWN}{DOWN}", {2024, 3, 17}},
      {"{PGDN}", {2024, 4, 10}},  // April 17 lies past MaxDate
      {"{HOME}", {2024, 4, 1}},
      {"{UP}{RIGHT}", {2024, 3, 26}},
      {"{END}", {2024, 3, 31}},
  };
  for (const Step& s : steps) {
    TestDriver::keys(s.keys);
    EXPECT_EQ(datetime::toParts(p.calendarDay()).day, s.day.day) << s.keys;
    EXPECT_EQ(datetime::toParts(p.calendarDay()).month, s.day.month) << s.keys;
  }
  // The day marked in the calendar is kept apart from the value until Enter or a click takes it.
  EXPECT_TRUE(f->log.empty()) << "moving in the calendar changes nothing";
  TestDriver::keys("{ENTER}");
  EXPECT_FALSE(p.dropped());
  // Only the day part is replaced; 14:07:09 comes from the value set before the calendar was
  // opened.
  EXPECT_EQ(p.text(), "2024-03-31, Sunday  14:07:09") << "the day taken, the time kept";
  EXPECT_EQ(f->log, std::vector<std::string>{"Change datFrom"});

  // Esc closes without a change; a click on a day takes it; a time has no calendar.
  f->log.clear();
  // In key texts % stands for Alt, so this is Alt+Down, the other way to open the calendar besides
  // F4.
  TestDriver::keys("%{DOWN}");
  ASSERT_TRUE(p.dropped());
  TestDriver::keys("{LEFT}{ESC}");
  EXPECT_FALSE(p.dropped());
  EXPECT_TRUE(f->log.empty());
  TestDriver::keys("{F4}");
  ASSERT_TRUE(p.dropped());
  // The value is still 31 March after Esc, so the calendar opens on March and the 20th has a cell
  // in it.
  const RECT cell = p.calendarCell(date(2024, 3, 20));
  user::POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  // The cell's place is relative to the calendar's own window, while the click is given in screen
  // coordinates; without the conversion it would land elsewhere.
  user::ClientToScreen(p.calendarWindow(), &at);
  user::input::click(at.x, at.y, 0);
  EXPECT_FALSE(p.dropped());
  EXPECT_EQ(datetime::toParts(p.Value().toDate()).day, 20);
  EXPECT_EQ(f->log, std::vector<std::string>{"Change datFrom"});
  // With the time format F4 must leave the picker closed.
  p.setFormat(dtpTime);
  TestDriver::keys("{F4}");
  EXPECT_FALSE(p.dropped());
}

TEST_F(CommonControlsTest, ClonedPickerElementsTakeTheTemplatesFormat) {
  locale::set(locale::forTag("en-US"));
  auto f = shown();
  const Date value = frmControls::loadedDate();
  for (int16_t n : {1, 2}) {
    // Each call makes a new element of the control array with the given index, built from the
    // described one.
    Control& e = f->loadElement("dynPicker", n);
    // A cast to a reference throws if the element is of another class, so no null check is needed.
    auto& p = dynamic_cast<DTPicker&>(e);
    EXPECT_EQ(e.typeName(), "DTPicker");
    // New elements start hidden, whatever the template shows, and the code below has to make them
    // visible.
    EXPECT_FALSE(e.Visible());
    EXPECT_EQ(p.CustomFormat(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(p.Format(), dtpCustom);
    dispatch::let(e.self(), "Visible", Variant(true));
    dispatch::let(e.self(), "Tag", Variant(std::to_string(n)));
    dispatch::let(e.self(), "Value", Variant(value));
    EXPECT_EQ(p.text(), "2024-03-05 14:07:09");
  }
  // The element's events come with its index.
  f->log.clear();
  // Brackets after the name pick the element, here the second of the two just loaded.
  TestDriver::get("frmControls.dynPicker(2)").SetFocus();
  TestDriver::keys("{UP}");
  // The index in the entry comes from connectControl, which is therefore run for elements loaded
  // later too. A single entry shows that the other element wasn't touched.
  EXPECT_EQ(f->log, std::vector<std::string>{"Change dynPicker(2)"});
}

TEST_F(CommonControlsTest, FlatScrollBarRunsToANegativeMaximum) {
  auto f = shown();
  ObjectRef bar = f->Controls()->Item(Variant("scrPage"));
  auto& s = f->control<FlatScrollBar>("scrPage");
  EXPECT_EQ(dispatch::get(bar, "Orientation").toLong(), 0);
  EXPECT_EQ(dispatch::get(bar, "Max").toLong(), -500);
  // Integer has 16 bits, which is why values such as 40000 overflow below before the range is
  // looked at.
  EXPECT_EQ(dispatch::get(bar, "Max").type(), VarType::Integer);

  // By code: Change; values outside the range raise 380, beyond 16 bits 6.
  dispatch::let(bar, "Value", Variant(-250));
  // Unlike the date picker, the scroll bar raises Change for a value set by code.
  EXPECT_EQ(f->log, std::vector<std::string>{"Change -250"});
  // Each pair belongs to the entry at the same place in errors. The range runs from 0 down to
  // -500, so 10 and -501 lie outside it on either side, and 32768 is the first number that no
  // longer fits into 16 bits.
  const std::pair<const char*, int32_t> refused[] = {
      {"Value", 10}, {"Value", -501}, {"Value", 40000}, {"Max", -40000}, {"LargeChange", 32768}, {"SmallChange", 0}};
  const int32_t errors[] = {err::InvalidPropertyValue, err::InvalidPropertyValue, err::Overflow,
                            err::Overflow,             err::Overflow,             err::InvalidPropertyValue};
  for (size_t i = 0; i < std::size(refused); ++i)
    EXPECT_EQ(errorOfCall([&] { dispatch::let(bar, refused[i].first, Variant(refused[i].second)); }), errors[i])
        << refused[i].first << " " << refused[i].second;
  // None of the refused calls moved the value.
  EXPECT_EQ(s.Value(), -250);

  // The user: the far arrow and the track below the thumb move toward the maximum.
  const ScrollPart& part = s.part();
  // Both rectangles are taken before the first click. That click moves the thumb by only 5 of 500,
  // so 4 pixels below its old end is still meant to be free track.
  const RECT down = part.areaRect(ScrollPart::kLineDown);
  const RECT thumb = part.areaRect(ScrollPart::kThumb);
  f->log.clear();
  TestDriver::clickAt("frmControls.scrPage", (down.left + down.right) / 2, (down.top + down.bottom) / 2);
  TestDriver::clickAt("frmControls.scrPage", (thumb.left + thumb.right) / 2, thumb.bottom + 4);
  // The arrow moves by the small change of 5, from -250 to -255, and the track by the large change
  // of 100, to -355.
  EXPECT_EQ(f->log, (std::vector<std::string>{"Change -255", "Change -355"}));

  // Dragging the thumb (in the middle, where the press lands) to the top raises Scroll on the way
  // and Change where it ends.
  s.setValue(-250);
  // Setting the value by code has just logged a Change of its own, which would otherwise stand
  // first.
  f->log.clear();
  // Read again, because the value and with it the thumb have moved since the clicks.
  const RECT now = part.areaRect(ScrollPart::kThumb);
  const int x = (now.left + now.right) / 2;
  TestDriver::mouseDown("frmControls.scrPage");
  // Stops halfway between the thumb's middle and the upper arrow, so that there is at least one
  // place on the way to report.
  TestDriver::mouseMoveTo("frmControls.scrPage", x, (now.top + part.areaRect(ScrollPart::kLineUp).bottom) / 2);
  TestDriver::mouseMoveTo("frmControls.scrPage", x, 0);
  TestDriver::mouseUp();
  // The number of Scroll events isn't fixed; only the first entry and the last are checked. The
  // assertion also guards front and back against an empty log.
  ASSERT_GE(f->log.size(), 2u) << ::testing::PrintToString(f->log);
  // A result of 0 from rfind with position 0 means that the entry starts with this text.
  EXPECT_EQ(f->log.front().rfind("Scroll ", 0), 0u);
  EXPECT_EQ(f->log.back(), "Change 0");
  EXPECT_EQ(s.Value(), 0);
}

TEST_F(CommonControlsTest, TabbedDialogShowsEachChildOnItsTabAndFocusesIt) {
  auto f = shown();
  ObjectRef tabs = f->Controls()->Item(Variant("tabRegister"));
  auto& t = f->control<SSTab>("tabRegister");
  EXPECT_EQ(dispatch::get(tabs, "Tabs").toLong(), 3);
  // Tabs count from 0, so index 1 is the second one. The & in the caption is part of the text that
  // comes back.
  EXPECT_EQ(dispatch::invoke(tabs, "TabCaption", 1).toString(), "&Version");
  EXPECT_EQ(dispatch::get(tabs, "Tab").toLong(), 0);
  // Gives one digit per field in tab order, "100" when only the first tab's field can be seen.
  const auto shownFields = [&] {
    std::string s;
    for (const char* name : {"txtName", "txtVersion", "txtLinks"}) s += f->control<Control>(name).shownOnScreen() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shownFields(), "100");
  // A field on a tab that isn't shown can't take the focus. The form's own handler meets the same
  // error when it tries too early.
  EXPECT_EQ(errorOfCall([&] { f->control<Control>("txtVersion").SetFocus(); }), err::InvalidCall);

  struct Step {
    std::function<void()> act;
    const char* logged;  // "" for no Click
    int16_t tab;
    const char* shown;
    const char* focused;
  };
  // The steps build on each other: the tab left by one is the "previous" that the next one logs.
  // Tab 0 is disabled in the step before last, so Alt+A does nothing there, while the last step
  // still reaches that tab from code.
  const Step steps[] = {
      {[&] { dispatch::let(tabs, "Tab", Variant(1)); }, "Click 0>1", 1, "010", "txtVersion"},
      {[&] { dispatch::let(tabs, "Tab", Variant(1)); }, "", 1, "010", "txtVersion"},  // no change, no Click
      {[&] { TestDriver::keys("%b"); }, "Click 1>2", 2, "001", "txtLinks"},
      {[&] { TestDriver::keys("%a"); }, "Click 2>0", 0, "100", "txtName"},
      {[&] {
         const RECT r = t.tabRect(2);
         TestDriver::clickAt("frmControls.tabRegister", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
       },
       "Click 0>2", 2, "001", "txtLinks"},
      {[&] {
         t.SetFocus();
         TestDriver::keys("{LEFT}");
       },
       "Click 2>1", 1, "010", "txtVersion"},
      // A disabled tab is not chosen by its key; the code still can.
      {[&] {
         // An indexed property is set with the index first and the new value last.
         Variant args[] = {Variant(0), Variant(false)};
         dispatch::call(tabs, "TabEnabled", CallKind::Let, args);
         TestDriver::keys("%a");
       },
       "", 1, "010", "txtVersion"},
      {[&] { dispatch::let(tabs, "Tab", Variant(0)); }, "Click 1>0", 0, "100", "txtName"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    f->log.clear();
    steps[i].act();
    const std::vector<std::string> expected =
        *steps[i].logged ? std::vector<std::string>{steps[i].logged} : std::vector<std::string>{};
    EXPECT_EQ(f->log, expected) << i;
    EXPECT_EQ(t.Tab(), steps[i].tab) << i;
    EXPECT_EQ(shownFields(), steps[i].shown) << i;
    // The focus gets here through the form's TabClick handler, so this also shows that the page is
    // already visible when the event is raised.
    EXPECT_EQ(user::GetFocus(), f->control<Control>(steps[i].focused).window()) << i;
  }
  // Three tabs have the numbers 0 to 2, so 3 is the first one refused, both for choosing a tab and
  // for reading a caption.
  EXPECT_EQ(errorOfCall([&] { dispatch::let(tabs, "Tab", Variant(3)); }), err::InvalidPropertyValue);
  EXPECT_EQ(errorOfCall([&] { dispatch::invoke(tabs, "TabCaption", 3); }), err::InvalidPropertyValue);

  // A focus left on a page that goes away comes to the dialog (here the handler cannot set the
  // focus into the disabled field of the new tab).
  f->control<Control>("txtLinks").setEnabled(false);
  // Going from tab 0 to 2 hides the field that has the focus. The handler then fails on the
  // disabled field and skips the error, which leaves it to the dialog to take the focus itself.
  dispatch::let(tabs, "Tab", Variant(2));
  EXPECT_EQ(user::GetFocus(), t.window());
}

TEST_F(CommonControlsTest, HeadlessPictureOfTheFilledControls) {
  locale::set(locale::forTag("de-DE"));
  auto f = shown();
  f->control<SSTab>("tabRegister").setTab(0);
  f->control<FlatScrollBar>("scrPage").setValue(-120);
  f->control<Toolbar>("barTools").button(Variant("bold"))->setValue(tbrPressed);
  f->control<DTPicker>("datFrom").SetFocus();
  pump();
  // Made first, so that the snapshot has a folder to write into on a fresh build.
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  const std::string png = (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / "common-controls-headless.png").string();
  ASSERT_TRUE(TestDriver::snapshot("frmControls", png));
  std::cout << "common controls: " << png << "\n";

  // A few pixels that say the controls drew themselves: the cut button's red picture, the
  // progress bar's first block in the highlight colour, the tab dialog's face.
  Toolbar& bar = f->control<Toolbar>("barTools");
  const RECT cut = bar.buttonRect(*bar.button(Variant("cut")));
  gdi::HDC dc = user::GetDC(bar.window());
  // The middle of the button falls inside the tool picture's square, whose colour toolPicture was
  // given as 0xFFE04040 in Form_Load.
  EXPECT_EQ(gdi::GetPixel(dc, (cut.left + cut.right) / 2, (cut.top + cut.bottom) / 2), gdi::RGB(0xE0, 0x40, 0x40));
  // Each window's drawing context is given back before the variable is used for the next one.
  user::ReleaseDC(bar.window(), dc);
  auto& progress = f->control<ProgressBar>("barProgress");
  dc = user::GetDC(progress.window());
  // The point (4, 6) lies just past the 2-pixel edge, inside the first block, which is filled
  // because Form_Load set the value to 80 of 200.
  EXPECT_EQ(gdi::GetPixel(dc, 4, 6), gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
  user::ReleaseDC(progress.window(), dc);
}

}  // namespace
}  // namespace zrv::forms
