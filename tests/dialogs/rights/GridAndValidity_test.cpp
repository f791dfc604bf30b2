// The log-on grid painted with the driver's mouse steps, and the validity periods on a replaced
// clock: the list window's buttons and the edit window of one period.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/rights/cls_RSUserLogon.h"
#include "dialogs/rights/frm_RSUserTimes.h"
#include "dialogs/rights/frm_RSValid.h"
#include "platform/Clock.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/window/User.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Plays mouse strokes on the log-on grid and edits in the two validity windows, then compares the
// data behind them. A test queues steps on a TestDriver and calls EDIT; the steps run while that
// window is open, and whatever can only be read from the form is copied to locals and checked
// after EDIT has returned. Grid results are compared as a string of 168 characters, one per cell,
// day after day. Validity builds on the grid fixture, replaces the clock so that the present time
// is a known number, and writes the periods out as text. The two dialogs differ on abort: the grid
// goes back to its old state, while the period list keeps its changes.
constexpr const char* kGrid = "frm_RSUserTimes";
constexpr const char* kPlan = "frm_RSUserTimes.pic_Plan";

// The pixel inside the plan at the middle of cell (day, hour): 241 by 242 twips a cell.
int cellX(int hour) { return (hour * 241 + 120) / 15; }
// Days count from 1 and hours from 0, hence the minus one only here. Dividing by 15 turns twips
// into pixels: hour 5 gives (1205 + 120) / 15 = 88 and day 3 gives (484 + 121) / 15 = 40.
int cellY(int day) { return ((day - 1) * 242 + 121) / 15; }

class GridAndValidity : public RightsWindowTest {
 protected:
  // The cells as the grid holds them, "X" allowed and "_" forbidden, day by day.
  static std::string cells(stavik::cls_RSUserTimes& t) { return t.packed(); }
  // Cell (3, 3) lands at 2 * 24 + 3 = 51 and the last cell (7, 23) at 167. The index is not
  // checked, so the pairs must stay within days 1 to 7 and hours 0 to 23.
  static std::string gridWith(const std::vector<std::pair<int, int>>& forbidden) {
    std::string s(168, 'X');
    for (const auto& [d, h] : forbidden) s[static_cast<size_t>((d - 1) * 24 + h)] = '_';
    return s;
  }
  // Usable only while the grid window is open, since the result of form() is dereferenced at once.
  frm_RSUserTimes& grid() { return dynamic_cast<frm_RSUserTimes&>(*forms::TestDriver::form(kGrid)); }

  // A stroke: the pointer to the cell, the button pressed, moved to the other cell, released.
  static void dragSteps(forms::TestDriver& d, int button, int x1, int y1, int x2, int y2) {
    // The lambdas copy the coordinates because they run long after this function has returned.
    // Press, midpoint, end point and release are separate steps; with equal start and end cells
    // the stroke amounts to a click. Button 0 is the left one and 1 the right one.
    d.when([] { return true; }, [=] {
      forms::TestDriver::mouseMoveTo(kPlan, x1, y1);
      user::input::mouseDown(button);
    });
    d.when([] { return true; }, [=] { forms::TestDriver::mouseMoveTo(kPlan, (x1 + x2) / 2, (y1 + y2) / 2); });
    d.when([] { return true; }, [=] { forms::TestDriver::mouseMoveTo(kPlan, x2, y2); });
    d.when([] { return true; }, [=] { user::input::mouseUp(button); });
  }
};

TEST_F(GridAndValidity, ANewGridShowsEveryCellAllowedAndTheLoadDrawsNoMark) {
  auto times = make<stavik::cls_RSUserTimes>();
  std::vector<int32_t> colours, lines;
  int32_t markDay = 0, markHour = 0;
  forms::TestDriver d;
  d.whenModal(kGrid, [&](forms::Form& f) {
    auto& plan = f.control<forms::PictureBox>("pic_Plan");
    // point() is given twips here, not the pixels of the mouse steps, so the cell centre is used
    // without the division by 15. Three days by three hours make nine samples.
    for (int day : {1, 4, 7})
      for (int hour : {0, 12, 23}) colours.push_back(plan.drawSurface().point(hour * 241 + 120, (day - 1) * 242 + 121));
    // The outlines: black on every cell edge.
    for (int edge : {1, 5, 23}) lines.push_back(plan.drawSurface().point(edge * 241, 3 * 242 + 121));
    // The three horizontal edges are sampled in the column of hour 10, the three vertical ones
    // above in the row of day 4, which makes the six zeros expected below.
    for (int edge : {1, 4, 6}) lines.push_back(plan.drawSurface().point(10 * 241 + 120, edge * 242));
    markDay = grid().markDay();
    markHour = grid().markHour();
    rwu::press('o');
  });
  EXPECT_TRUE(times->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  for (int32_t c : colours) EXPECT_EQ(c, 0x0000B4B4);
  EXPECT_EQ(lines, std::vector<int32_t>(6, 0));
  // -1 in both fields means that neither a row nor a column is marked.
  EXPECT_EQ(markDay, -1);
  EXPECT_EQ(markHour, -1);
}

TEST_F(GridAndValidity, DragsClicksAndLabelsFollowTheModeRuleAndOkKeepsEveryStroke) {
  struct Case {
    const char* what;
    // When true, opt_Permit is switched on before the strokes. The cases show the rule: with it
    // on, the left button forbids and the right one allows; with it off, as the window opens, it
    // is the other way round.
    bool permitMode;
    std::function<void(forms::TestDriver&)> strokes;
    std::string expected;
  };
  std::vector<std::pair<int, int>> block;
  // Days 1 and 2 with hours 20 to 22, six cells. Two cases drag over this block from opposite
  // corners and must give the same result.
  for (int d = 1; d <= 2; ++d)
    for (int h = 20; h <= 22; ++h) block.push_back({d, h});
  std::string saturday(168, 'X');
  // Saturday is day 6, so its cells are the indexes 120 to 143.
  for (int h = 0; h < 24; ++h) saturday[static_cast<size_t>(5 * 24 + h)] = '_';
  std::string hour12(168, 'X');
  // The plan is about 385 by 112 pixels, so the release at (2000, 2000) lies far outside it and
  // counts as cell (7, 23); started at (6, 22), the stroke covers four cells.
  const Case cases[] = {
      {"a forbidding drag from (Tuesday, 22) to (Monday, 20)", true,
       [](forms::TestDriver& d) { dragSteps(d, 0, cellX(22), cellY(2), cellX(20), cellY(1)); }, gridWith(block)},
      {"the same block from the other corner", true,
       [](forms::TestDriver& d) { dragSteps(d, 0, cellX(20), cellY(1), cellX(22), cellY(2)); }, gridWith(block)},
      {"released outside the plan: up to the nearest border cell", true,
       [](forms::TestDriver& d) { dragSteps(d, 0, cellX(22), cellY(6), 2000, 2000); },
       gridWith({{6, 22}, {6, 23}, {7, 22}, {7, 23}})},
      {"a right click in allow mode forbids, a left click allows again", false,
       [](forms::TestDriver& d) {
         // Two right clicks forbid (3, 3) and (3, 4), then the left click allows (3, 4) again, so
         // only index 51 stays forbidden.
         dragSteps(d, 1, cellX(3), cellY(3), cellX(3), cellY(3));
         dragSteps(d, 1, cellX(4), cellY(3), cellX(4), cellY(3));
         dragSteps(d, 0, cellX(4), cellY(3), cellX(4), cellY(3));
       },
       gridWith({{3, 3}})},
      {"a left click on Samstag forbids the day", true,
       [](forms::TestDriver& d) { d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Day(6)"); }); },
       saturday},
      {"a right click on Samstag then allows it again", true,
       [](forms::TestDriver& d) {
         d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Day(6)"); });
         d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Day(6)", 1); });
       },
       std::string(168, 'X')},
      {"the hour label 12 allows hour 12 on every day", false,
       [](forms::TestDriver& d) {
         // Right clicks forbid hours 12 and 5 on all days and the left click gives 12 back. Hour 5
         // stays forbidden on the seven days, which proves that the last click touched one column
         // only.
         d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Title(12)", 1); });
         d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Title(5)", 1); });
         d.when([] { return true; }, [] { forms::TestDriver::click("frm_RSUserTimes.lab_Title(12)"); });
       },
       gridWith({{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto times = make<stavik::cls_RSUserTimes>();
    bool dragOver = false;
    forms::TestDriver d;
    d.whenModal(kGrid, [&](forms::Form& f) {
      if (c.permitMode) f.control<forms::OptionButton>("opt_Permit").setValue(true);
    });
    // Queued behind the step that sets the mode, so the strokes meet the mode the case asks for.
    c.strokes(d);
    d.when([] { return true; },
           [&] {
             // Read before OK is pressed, because grid() needs the open window.
             dragOver = !grid().dragging();
             rwu::press('o');
           });
    EXPECT_TRUE(times->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(cells(*times), c.expected);
    EXPECT_TRUE(dragOver);
  }
}

TEST_F(GridAndValidity, MarksFollowThePointerAndTheStripAndHeadingRemoveThem) {
  auto times = make<stavik::cls_RSUserTimes>();
  std::vector<std::pair<int32_t, int32_t>> marks;
  // Each step first records the mark left by the move of the step before it and only then moves
  // on, so the six recorded pairs line up with the six moves.
  auto keep = [&] { marks.push_back({grid().markDay(), grid().markHour()}); };
  forms::TestDriver d;
  d.whenModal(kGrid, [](forms::Form&) { forms::TestDriver::mouseMoveTo(kPlan, cellX(5), cellY(3)); });
  d.when([] { return true; }, [&] {
    keep();
    forms::TestDriver::mouseMoveTo("frm_RSUserTimes.lab_Day(2)", 10, 5);
  });
  d.when([] { return true; }, [&] {
    keep();
    forms::TestDriver::mouseMoveTo("frm_RSUserTimes.lab_Title(7)", 5, 5);
  });
  d.when([] { return true; }, [&] {
    keep();
    forms::TestDriver::mouseMoveTo("frm_RSUserTimes.Image1", 100, 5);
  });
  d.when([] { return true; }, [&] {
    keep();
    forms::TestDriver::mouseMoveTo(kPlan, cellX(1), cellY(1));
  });
  d.when([] { return true; }, [&] {
    keep();
    // Heading 24 lies past the last hour, 23, and therefore removes the mark of cell (1, 1)
    // instead of marking a column.
    forms::TestDriver::mouseMoveTo("frm_RSUserTimes.lab_Title(24)", 5, 5);
  });
  d.when([] { return true; }, [&] {
    keep();
    rwu::press('a');
  });
  EXPECT_FALSE(times->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(marks, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}, {2, -1}, {-1, 7}, {-1, -1}, {1, 1}, {-1, -1}}));
}

TEST_F(GridAndValidity, AbortAndTheCloseBoxRestoreThe168Cells) {
  for (int ending = 0; ending < 2; ++ending) {
    SCOPED_TRACE(ending);
    auto times = make<stavik::cls_RSUserTimes>();
    times->PERMITDAY(2);
    times->PERMIT(5, 13);
    // Taken after the two calls above, so the comparison is with the grid as it stood when EDIT
    // was called.
    const std::string before = cells(*times);
    forms::TestDriver d;
    // Does nothing itself; it holds the stroke back until the window is up.
    d.whenModal(kGrid, [](forms::Form&) {});
    // A right stroke from the first to the last cell in the opening mode forbids all 168 cells.
    dragSteps(d, 1, cellX(0), cellY(1), cellX(23), cellY(7));
    d.when([] { return true; }, [&] {
      // The object behind the window has already changed at this point, so abort and the close box
      // have to restore the old cells; dropping the form alone would not bring them back.
      EXPECT_EQ(cells(*times), std::string(168, '_')) << "every stroke reaches the grid at once";
      if (ending == 0) rwu::press('a');
      else forms::TestDriver::close(kGrid);
    });
    EXPECT_FALSE(times->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(cells(*times), before);
  }
}

TEST_F(GridAndValidity, PictureOfTheGridWithAMarkedRowAndADragBlock) {
  auto times = make<stavik::cls_RSUserTimes>();
  times->PERMITRANGE(6, 0, 7, 23);
  times->PERMITRANGE(1, 0, 5, 6);
  times->PERMITRANGE(1, 19, 5, 23);
  forms::TestDriver d;
  d.whenModal(kGrid, [](forms::Form&) {});
  d.when([] { return true; }, [] {
    forms::TestDriver::mouseMoveTo(kPlan, cellX(9), cellY(2));
    user::input::mouseDown(0);
  });
  d.when([] { return true; }, [] { forms::TestDriver::mouseMoveTo(kPlan, cellX(14), cellY(4)); });
  // The mark shows that the move to (4, 14) has been handled. A picture taken earlier could miss
  // the dragged block, and the button is still down, so the drag is shown in progress.
  d.when([this] { return grid().markDay() == 4 && grid().markHour() == 14; },
         [] {
           forms::TestDriver::form(kGrid)->control<forms::PictureBox>("pic_Plan").Refresh();
           shot(*forms::TestDriver::form(kGrid), "rights-logon-grid-drag");
         });
  d.when([] { return true; }, [] { user::input::mouseUp(0); });
  // The pointer goes to the day label only after the drag has ended, so that this move marks a row
  // and does not extend the stroke.
  d.when([this] { return !grid().dragging(); },
         [] { forms::TestDriver::mouseMoveTo("frm_RSUserTimes.lab_Day(3)", 10, 5); });
  d.when([this] { return grid().markDay() == 3 && grid().markHour() == -1; }, [] {
    // The plan's image is new; its window paints it now.
    forms::TestDriver::form(kGrid)->control<forms::PictureBox>("pic_Plan").Refresh();
    shot(*forms::TestDriver::form(kGrid), "rights-logon-grid-row");
    rwu::press('a');
  });
  EXPECT_FALSE(times->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
}

// ---- validity

constexpr double kNow = 46000.5;  // the replaced clock's time

// Fixture with a fixed present time. List rows count from 0, while the periods of the object count
// from 1.
class Validity : public GridAndValidity {
 protected:
  void SetUp() override {
    GridAndValidity::SetUp();
    clock::setSource(clock::Source{[] { return Date{kNow}; }, {}});
  }
  // Undoes SetUp in reverse order, so that later tests do not run on the replaced clock.
  void TearDown() override {
    clock::resetSource();
    GridAndValidity::TearDown();
  }
  static frm_RSValid& list() { return dynamic_cast<frm_RSValid&>(*forms::TestDriver::form("frm_RSValid")); }
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    forms::ListView& l = list().list_Valid();
    for (int32_t i = 0; i < l.count(); ++i) out.push_back(l.itemAt(i).Text() + "|" + l.itemAt(i).SubItems(1));
    return out;
  }
  static std::string text(double serial) { return Variant(Date{serial}).toString(); }
  // Sets both the entry's selected state and the list's current item, so the form finds the row
  // whichever of the two it looks at.
  static void select(int32_t pRow) {
    forms::ListView& l = list().list_Valid();
    l.itemAt(pRow).setSelected(true);
    l.setSelectedItem(l.itemAt(pRow).self());
  }
  // Writes "from-to" pairs joined by ";" with the six decimals of std::to_string. An open last
  // period has nothing after its dash, as in "700.000000-", and its ITEMTO is not read.
  static std::string periods(stavik::cls_RSUserValid& v) {
    std::string out;
    for (int32_t i = 1; i <= v.count(); ++i) {
      out += (i > 1 ? ";" : "") + std::to_string(v.ITEMFROM(i).serial) + "-";
      if (i < v.count() || !v.ACTIVATED()) out += std::to_string(v.ITEMTO(i).serial);
    }
    return out;
  }
};

TEST_F(Validity, TheListsButtonsChangeThePeriodsAtOnceAndAbortKeepsThem) {
  auto v = make<stavik::cls_RSUserValid>();
  ASSERT_EQ(v->count(), 1);
  std::vector<std::vector<std::string>> seen;
  std::string periodsAfterActivate, periodsAfterDeactivate;
  forms::TestDriver d;
  // The form's methods are called directly, and snapshots follow the changes. Adding closes the
  // open period at kNow and starts a new one there; activating then changes nothing; deactivating
  // closes the new one at kNow, leaving it with no length; a second deactivation changes nothing.
  // Deleting row 0 leaves that empty period alone.
  d.whenModal("frm_RSValid", [&](forms::Form& f) {
    EXPECT_EQ(f.Caption(), "G\xFCltigkeit festlegen");
    seen.push_back(rows());
    list().addPeriod();
    seen.push_back(rows());
    list().activatePeriod();
    periodsAfterActivate = periods(*v);
    list().deactivatePeriod();
    seen.push_back(rows());
    list().deactivatePeriod();
    periodsAfterDeactivate = periods(*v);
    // Nothing selected: change and delete refuse.
    list().editPeriod();
    list().deletePeriod();
    select(0);
    list().deletePeriod();
    seen.push_back(rows());
    rwu::press('a');
  });
  // Must be read before EDIT: the steps delete the first period, after which ITEMFROM(1) would
  // give kNow.
  const double start = v->ITEMFROM(1).serial;
  EXPECT_FALSE(v->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{text(start) + "|Heute"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{text(start) + "|" + text(kNow), text(kNow) + "|Heute"}));
  EXPECT_EQ(periodsAfterActivate, std::to_string(start) + "-" + std::to_string(kNow) + ";" + std::to_string(kNow) + "-")
      << "Aktivieren with an open period changes nothing";
  EXPECT_EQ(seen[2], (std::vector<std::string>{text(start) + "|" + text(kNow), text(kNow) + "|" + text(kNow)}));
  EXPECT_EQ(periodsAfterDeactivate, std::to_string(start) + "-" + std::to_string(kNow) + ";" + std::to_string(kNow) +
                                        "-" + std::to_string(kNow))
      << "Deaktivieren without one changes nothing";
  EXPECT_EQ(seen[3], (std::vector<std::string>{text(kNow) + "|" + text(kNow)}));
  const std::string refusal = "frm_DialogMessage: Sie m\xFCssen erst einen G\xFCltigkeitsbereich ausw\xE4hlen!";
  // One refusal for the edit and one for the delete, both called with no row selected.
  EXPECT_EQ(messages(), (std::vector<std::string>{refusal, refusal}));
  EXPECT_EQ(v->count(), 1) << "abort keeps every change";
}

TEST_F(Validity, TheEditWindowChangesDatesReopensOnlyTheLastPeriodAndAbortChangesNothing) {
  struct Case {
    const char* what;
    int32_t row;
    std::function<void(forms::Form&)> user;
    bool checkedAtOpen, checkEnabled, toEnabledAtOpen;
    std::string after;  // the periods afterwards
    std::string lastColumn;
  };
  // Three periods: 100-200, 300-400 and the last one closed 500-600 (or open from 500).
  const Case cases[] = {
      {"an earlier period keeps its end", 0,
       [](forms::Form& f) {
         // On a period that is not the last the box is disabled. Clearing it from code still must
         // not open the period: the start moves to 150 and the end stays 200.
         f.control<forms::CheckBox>("opt_Quitted").setValue(0);
         f.control<forms::DTPicker>("dat_From").setValue(Variant(Date{150}));
         rwu::press('o');
       },
       true, false, true, "150.000000-200.000000;300.000000-400.000000;500.000000-600.000000", "600"},
      {"the last closed one opens again", 2,
       [](forms::Form& f) {
         // Row 2 is the last period, the only one that may lose its end; the list then shows
         // "Heute" in place of a date.
         f.control<forms::CheckBox>("opt_Quitted").setValue(0);
         rwu::press('o');
       },
       true, true, true, "100.000000-200.000000;300.000000-400.000000;500.000000-", "Heute"},
      {"an end before the start is accepted", 1,
       [](forms::Form& f) {
         f.control<forms::DTPicker>("dat_To").setValue(Variant(Date{250}));
         rwu::press('o');
       },
       true, false, true, "100.000000-200.000000;300.000000-250.000000;500.000000-600.000000", "600"},
      {"an aborted edit changes nothing", 2,
       [](forms::Form& f) {
         f.control<forms::CheckBox>("opt_Quitted").setValue(0);
         f.control<forms::DTPicker>("dat_From").setValue(Variant(Date{450}));
         rwu::press('a');
       },
       true, true, true, "100.000000-200.000000;300.000000-400.000000;500.000000-600.000000", "600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = make<stavik::cls_RSUserValid>();
    // A new object already holds one period, so it is emptied before the three known ones are
    // added.
    v->CLEAR();
    v->add(Date{100}, Date{200});
    v->add(Date{300}, Date{400});
    v->add(Date{500}, Date{600});
    bool checked = false, checkEnabled = false, toEnabled = false;
    std::string format;
    std::vector<std::string> after;
    forms::TestDriver d;
    d.whenModal("frm_RSValid", [&](forms::Form&) {
      select(c.row);
      // Opens the edit window, and the step queued next plays its user while this call is still
      // waiting. The rows read afterwards therefore show the finished edit.
      list().editPeriod();
      after = rows();
    });
    d.whenModal("frm_RSValidEdit", [&](forms::Form& f) {
      checked = f.control<forms::CheckBox>("opt_Quitted").Value() == 1;
      checkEnabled = f.control<forms::CheckBox>("opt_Quitted").Enabled();
      toEnabled = f.control<forms::DTPicker>("dat_To").Enabled();
      format = f.control<forms::DTPicker>("dat_From").CustomFormat();
      c.user(f);
    });
    // Closes the list window, which is still open after the edit window has gone.
    d.when([] { return true; }, [] { rwu::press('o'); });
    EXPECT_TRUE(v->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(checked, c.checkedAtOpen);
    EXPECT_EQ(checkEnabled, c.checkEnabled);
    EXPECT_EQ(toEnabled, c.toEnabledAtOpen);
    EXPECT_EQ(format, "yyyy-MM-dd, dddd  HH:mm:ss");
    EXPECT_EQ(periods(*v), c.after);
    ASSERT_EQ(after.size(), 3u);
    const std::string last = after[2].substr(after[2].find('|') + 1);
    // "600" in the table only stands for a date; the comparison uses the formatted text of serial
    // 600.
    EXPECT_EQ(last, c.lastColumn == "Heute" ? "Heute" : text(600));
  }
}

TEST_F(Validity, TheOpenPeriodShowsThePresentTimeDisabledUntilTheBoxIsTicked) {
  auto v = make<stavik::cls_RSUserValid>();
  v->CLEAR();
  // Starts a single period at 700 that has no end.
  v->ACTIVATE(Date{700});
  bool checked = true, toEnabled = true, toEnabledAfter = false;
  double shownTo = 0;
  std::vector<std::string> after;
  forms::TestDriver d;
  d.whenModal("frm_RSValid", [&](forms::Form&) {
    select(0);
    list().editPeriod();
    after = rows();
  });
  d.whenModal("frm_RSValidEdit", [&](forms::Form& f) {
    checked = f.control<forms::CheckBox>("opt_Quitted").Value() == 1;
    toEnabled = f.control<forms::DTPicker>("dat_To").Enabled();
    // With no stored end to show, the field holds the replaced clock's time.
    shownTo = f.control<forms::DTPicker>("dat_To").Value().toDate().serial;
    // Ticked: the box's Click.
    f.control<forms::CheckBox>("opt_Quitted").setValue(1);
  });
  // The date field is looked at one step after the box was ticked, so that the box's Click has
  // been handled and the field can take the new end.
  d.when([] { return true; }, [&] {
    forms::Form* f = forms::TestDriver::form("frm_RSValidEdit");
    toEnabledAfter = f->control<forms::DTPicker>("dat_To").Enabled();
    f->control<forms::DTPicker>("dat_To").setValue(Variant(Date{800}));
    rwu::press('o');
  });
  d.when([] { return true; }, [] { rwu::press('o'); });
  EXPECT_TRUE(v->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(checked);
  EXPECT_FALSE(toEnabled);
  EXPECT_DOUBLE_EQ(shownTo, kNow);
  EXPECT_TRUE(toEnabledAfter);
  EXPECT_EQ(periods(*v), "700.000000-800.000000");
  EXPECT_EQ(after, (std::vector<std::string>{text(700) + "|" + text(800)}));
}

TEST_F(Validity, PicturesOfTheListAndTheEditWindow) {
  auto v = make<stavik::cls_RSUserValid>();
  v->CLEAR();
  v->add(Date{45000.25}, Date{45100.75});
  v->ACTIVATE(Date{45200.5});
  forms::TestDriver d;
  d.whenModal("frm_RSValid", [&](forms::Form& f) { f.Refresh(); });
  d.when([] { return true; }, [] {
    shot(*forms::TestDriver::form("frm_RSValid"), "rights-validity-list");
    // Row 1 is the open period, so the second picture shows the edit window without an end date.
    select(1);
    list().editPeriod();
  });
  d.whenModal("frm_RSValidEdit", [](forms::Form& f) {
    shot(f, "rights-validity-edit");
    rwu::press('a');
  });
  // The edit window has taken the first abort; this second one ends the list.
  d.when([] { return true; }, [] { rwu::press('a'); });
  EXPECT_FALSE(v->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::gorvan::test
