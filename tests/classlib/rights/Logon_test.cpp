// The weekly grid (cells, rectangles, the range error, its packed text), the validity periods on an
// injected clock (boundary instants, the state table, direct access), and the usage counters.
#include <gtest/gtest.h>

#include <string>

#include "classlib/rights/cls_RSUserLogon.h"
#include "platform/Clock.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

// The deleter does nothing because the caller owns the stream, which must outlive the returned
// pointer.
Ref<tmp_FileIO> logonStream(test::MemoryStream& s) { return std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}); }

// 1 and 31 March 2026, midnight.
constexpr double kMarch1 = 46082.0;
constexpr double kMarch31 = 46112.0;

// The runtime's clock stands at a fixed instant for the length of a scope.
class FixedClock {
 public:
  explicit FixedClock(double serial) : at_(serial) {
    // The source reads the time through this object, so set takes effect at once for the next
    // reading. It is also why copying is disabled: a copy's destructor would reset the clock while
    // the first object is still in use.
    clock::setSource({[this] { return Date{at_}; }, nullptr});
  }
  ~FixedClock() { clock::resetSource(); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void set(double serial) { at_ = serial; }

 private:
  double at_;
};

// "X"/"_" for one day of the packed grid.
std::string dayOf(const std::string& packed, int day) { return packed.substr(static_cast<size_t>(day - 1) * 24, 24); }

// "from-to" for every period, "open" for an open end.
std::string periods(const Ref<cls_RSUserValid>& v) {
  std::string out;
  for (int32_t i = 1; i <= v->count(); ++i) {
    // Serials are cut to whole days, so two instants on one day look alike here. Tests that care
    // about the time of day compare the serial itself.
    out += (i > 1 ? " " : "") + std::to_string(static_cast<int>(v->ITEMFROM(i).serial)) + "-";
    // An open period has no entry in the list of ends, and asking for it raises an error. The open
    // case must be decided first.
    out += v->ACTIVATED() && i == v->count() ? "open" : std::to_string(static_cast<int>(v->ITEMTO(i).serial));
  }
  return out;
}

}  // namespace

TEST(LogonGrid, OperationsSetTheirCellsAndRectangles) {
  // A new grid allows everything: seven days of 24 hours are 168 cells.
  EXPECT_EQ(make<cls_RSUserTimes>()->packed(), std::string(168, 'X'));
  const std::string allowed(24, 'X'), forbidden(24, '_');
  struct Row {
    const char* what;
    bool startForbidden;
    void (*apply)(cls_RSUserTimes&);
    const char* days[7];
  } rows[] = {
      {"Sunday forbidden", false, [](cls_RSUserTimes& t) { t.PERMITDAY(ID_TimeDay_Sunday); },
       {"X", "X", "X", "X", "X", "X", "_"}},
      {"Friday 22 to Monday 6", true, [](cls_RSUserTimes& t) { t.ALLOWRANGE(ID_TimeDay_Friday, 22, ID_TimeDay_Monday, 6); },
       {"______XXXXXXXXXXXXXXXXX_", "______XXXXXXXXXXXXXXXXX_", "______XXXXXXXXXXXXXXXXX_",
        "______XXXXXXXXXXXXXXXXX_", "______XXXXXXXXXXXXXXXXX_", "_", "_"}},
      {"one cell", true, [](cls_RSUserTimes& t) { t.ALLOWRANGE(3, 5, 3, 5); },
       {"_", "_", "_____X__________________", "_", "_", "_", "_"}},
      {"office hours, one hour off", true,
       [](cls_RSUserTimes& t) {
         t.ALLOWRANGE(1, 8, 5, 17);
         t.PERMITHOUR(12);
         t.ALLOW(6, 0);
       },
       {"________XXXX_XXXXX______", "________XXXX_XXXXX______", "________XXXX_XXXXX______",
        "________XXXX_XXXXX______", "________XXXX_XXXXX______", "X_______________________", "_"}},
      {"Sunday 23 to Saturday 0 is two whole days", false,
       [](cls_RSUserTimes& t) {
         t.PERMITRANGE(7, 23, 6, 0);
         t.ALLOWHOUR(0);
         t.PERMIT(1, 23);
       },
       {"XXXXXXXXXXXXXXXXXXXXXXX_", "X", "X", "X", "X", "X_______________________", "X_______________________"}},
  };
  // In this class the PERMIT methods forbid cells and the ALLOW methods allow them. A range is a
  // rectangle of days and hours, not a stretch of time, and its corners may come in either order:
  // Friday 22 to Monday 6 covers the hours 6 to 22 on each day from Monday to Friday and leaves
  // the weekend alone.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto t = make<cls_RSUserTimes>();
    if (r.startForbidden)
      for (int d = 1; d <= 7; ++d) t->PERMITDAY(d);
    r.apply(*t);
    const std::string packed = t->packed();
    for (int d = 1; d <= 7; ++d) {
      // A single character in the table stands for a whole day of 24 equal cells.
      const std::string want = std::string(r.days[d - 1]).size() == 1 ? std::string(24, r.days[d - 1][0])
                                                                         : std::string(r.days[d - 1]);
      EXPECT_EQ(dayOf(packed, d), want) << "day " << d;
      // CHECK is asked for each cell as well, so that the packed text and the single lookup cannot
      // drift apart.
      for (int h = 0; h < 24; ++h) EXPECT_EQ(t->CHECK(d, h), want[static_cast<size_t>(h)] == 'X');
    }
  }
}

TEST(LogonGrid, ArgumentsOutOfRangeRaiseAndChangeNothing) {
  struct Row {
    const char* what;
    void (*apply)(cls_RSUserTimes&);
  } rows[] = {
      {"CHECK day 0", [](cls_RSUserTimes& t) { t.CHECK(0, 1); }},
      {"CHECK day 8", [](cls_RSUserTimes& t) { t.CHECK(8, 1); }},
      {"CHECK hour -1", [](cls_RSUserTimes& t) { t.CHECK(1, -1); }},
      {"CHECK hour 24", [](cls_RSUserTimes& t) { t.CHECK(1, 24); }},
      {"PERMITHOUR 24", [](cls_RSUserTimes& t) { t.PERMITHOUR(24); }},
      {"PERMITDAY 0", [](cls_RSUserTimes& t) { t.PERMITDAY(0); }},
      {"PERMIT hour 24", [](cls_RSUserTimes& t) { t.PERMIT(2, 24); }},
      {"block with a bad last hour", [](cls_RSUserTimes& t) { t.PERMITRANGE(1, 0, 7, 24); }},
      {"block with a bad last day", [](cls_RSUserTimes& t) { t.PERMITRANGE(1, 0, 8, 23); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto t = make<cls_RSUserTimes>();
    try {
      r.apply(*t);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), "USER.ACCOUNT.TIMES");
      EXPECT_EQ(e.description(), "Hour (0-23) or day (1-7) is out of range.");
    }
    // The grid must still be full after the error. For the two blocks this means that both corners
    // are checked before the first cell is written, as their first corner is valid.
    EXPECT_EQ(t->packed(), std::string(168, 'X'));
  }
}

TEST(LogonGrid, PackedTextReadingStoredFormAndCopy) {
  struct Row {
    std::string text;
    std::string cells;
  } rows[] = {
      {std::string(100, 'X'), std::string(100, 'X') + std::string(68, '_')},  // Friday hour 4 on forbidden
      {std::string(168, 'x'), std::string(168, '_')},
      {"X_?X" + std::string(200, 'X'), "X__X" + std::string(164, 'X')},
      {"", std::string(168, '_')},
  };
  for (const Row& r : rows) {
    auto t = make<cls_RSUserTimes>();
    std::string text = r.text;
    // Only a capital "X" allows a cell; any other character, a small "x" too, forbids it. A short
    // text leaves the remaining cells forbidden, and what goes beyond 168 characters is dropped:
    // "X_?X" with 200 more gives "X__X" and 164 allowed cells.
    t->DATA()->letPACKAGE(text);
    EXPECT_EQ(t->DATA()->PACKAGE(), r.cells);
  }
  auto t = make<cls_RSUserTimes>();
  t->PERMITRANGE(2, 3, 4, 5);
  t->DATA()->letID(Variant("grid"));
  test::MemoryStream s;
  t->DATA()->STORE(logonStream(s));
  // The record holds the version and the packed cells. The ID "grid" set above is not among them.
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_EQ(s.items[1].toString(), t->packed());
  s.rewind();
  auto back = make<cls_RSUserTimes>();
  back->DATA()->READ(logonStream(s));
  EXPECT_EQ(back->packed(), t->packed());

  test::MemoryStream other;
  other.items = {Variant("1.1"), Variant(std::string(168, '_'))};
  back->DATA()->READ(logonStream(other));
  EXPECT_EQ(other.pos, 1u);
  // The foreign record would forbid everything. Only its version is consumed, and the grid keeps
  // the nine forbidden cells.
  EXPECT_EQ(back->packed(), t->packed());

  auto copy = make<cls_RSUserTimes>();
  copy->DATA()->letID(Variant("own"));
  copy->DATA()->COPY(t);
  EXPECT_EQ(copy->packed(), t->packed());
  // COPY brings the cells over and leaves the target's ID alone.
  EXPECT_EQ(copy->DATA()->ID().toString(), "own");
}

TEST(ValidityPeriods, ANewObjectIsOpenFromItsCreationOnTheClock) {
  // The clock must be fixed before the object is made, because the constructor opens the first
  // period at the current time.
  FixedClock clock(kMarch1 + 0.5);
  auto v = make<cls_RSUserValid>();
  EXPECT_EQ(v->count(), 1);
  EXPECT_TRUE(v->ACTIVATED());
  // An open period does not include its starting instant; it counts only from the moment after it.
  // A closed one includes both ends, as the next test shows.
  EXPECT_FALSE(v->VALID(Date{kMarch1 + 0.5}));
  EXPECT_TRUE(v->VALID(Date{kMarch1 + 0.5001}));
  EXPECT_FALSE(v->VALID());  // now is the creation instant
  clock.set(kMarch1 + 0.6);
  EXPECT_TRUE(v->VALID());
  // Without an argument DEACTIVATE and ACTIVATE take the time from the clock. The new period
  // starts at the very instant at which the first one ended and gets position 2.
  v->DEACTIVATE();
  EXPECT_EQ(v->ITEMTO(1).serial, kMarch1 + 0.6);
  EXPECT_FALSE(v->ACTIVATED());
  v->ACTIVATE();
  EXPECT_EQ(v->ITEMFROM(2).serial, kMarch1 + 0.6);
}

TEST(ValidityPeriods, BoundaryInstantsOfClosedAndOpenPeriods) {
  auto v = make<cls_RSUserValid>();
  // Removes the period that each new object starts with, so that only the ones added here count.
  v->CLEAR();
  v->add(Date{kMarch1}, Date{kMarch31});
  struct Row {
    double at;
    bool valid;
  } closed[] = {{kMarch1, true}, {kMarch31, true}, {kMarch31 + 0.5, false}, {kMarch1 - 0.0001, false}, {kMarch1 + 10, true}};
  // The end is an instant and not a whole day: an end at midnight of 31 March leaves noon of that
  // day outside.
  for (const Row& r : closed) EXPECT_EQ(v->VALID(Date{r.at}), r.valid) << r.at;

  // A period closed before its start is never matched.
  auto backwards = make<cls_RSUserValid>();
  backwards->CLEAR();
  backwards->ACTIVATE(Date{kMarch31});
  backwards->DEACTIVATE(Date{kMarch1});
  for (double at : {kMarch1, kMarch1 + 10, kMarch31, kMarch31 + 1}) EXPECT_FALSE(backwards->VALID(Date{at})) << at;

  // add closes an open period at its own start.
  auto open = make<cls_RSUserValid>();
  open->CLEAR();
  open->ACTIVATE(Date{kMarch1});
  open->add(Date{kMarch31}, Date{kMarch31 + 5});
  EXPECT_EQ(periods(open), "46082-46082 46112-46117");
  EXPECT_FALSE(open->ACTIVATED());
  // The first period now starts and ends at the same instant. Being closed it includes its ends,
  // so exactly this instant is valid and the following day is not.
  EXPECT_TRUE(open->VALID(Date{kMarch1}));
  EXPECT_FALSE(open->VALID(Date{kMarch1 + 1}));
}

TEST(ValidityPeriods, TheStateTable) {
  struct Row {
    const char* what;
    void (*apply)(cls_RSUserValid&);
    const char* after;
    bool activated;
  } rows[] = {
      {"no period: deactivate and reactivate do nothing", [](cls_RSUserValid& v) {
         v.DEACTIVATE(Date{1});
         v.REACTIVATE();
       }, "", false},
      {"no period: activate opens", [](cls_RSUserValid& v) { v.ACTIVATE(Date{5}); }, "5-open", true},
      {"open: activate and reactivate do nothing", [](cls_RSUserValid& v) {
         v.ACTIVATE(Date{5});
         v.ACTIVATE(Date{6});
         v.REACTIVATE();
       }, "5-open", true},
      {"closed: activate adds a last period", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         v.ACTIVATE(Date{7});
       }, "1-2 7-open", true},
      {"closed: reactivate opens the last one again", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         v.add(Date{3}, Date{4});
         v.REACTIVATE();
       }, "1-2 3-open", true},
      {"remove the open period: the rest stay closed", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         v.ACTIVATE(Date{5});
         EXPECT_TRUE(v.REMOVE(2));
       }, "1-2", false},
      {"remove 1 of three closed", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         v.add(Date{3}, Date{4});
         v.add(Date{5}, Date{6});
         EXPECT_TRUE(v.REMOVE(1));
       }, "3-4 5-6", false},
      {"remove a closed period while one is open", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         v.ACTIVATE(Date{5});
         EXPECT_TRUE(v.REMOVE(1));
       }, "5-open", true},
      {"remove outside 1..count changes nothing", [](cls_RSUserValid& v) {
         v.add(Date{1}, Date{2});
         EXPECT_FALSE(v.REMOVE(0));
         EXPECT_FALSE(v.REMOVE(2));
         EXPECT_FALSE(v.REMOVE(-1));
       }, "1-2", false},
      {"the end of the open period set directly closes it", [](cls_RSUserValid& v) {
         v.ACTIVATE(Date{5});
         v.letITEMTO(1, Date{9});
       }, "5-9", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto v = make<cls_RSUserValid>();
    // A new object already has an open period. Without clearing it the rows for "no period" could
    // not be tested and the positions in the others would be shifted by one.
    v->CLEAR();
    r.apply(*v);
    EXPECT_EQ(periods(v), r.after);
    EXPECT_EQ(v->ACTIVATED(), r.activated);
  }
}

TEST(ValidityPeriods, DirectAccessOutsideTheListsRaisesTheSubscriptError) {
  auto v = make<cls_RSUserValid>();
  v->CLEAR();
  v->add(Date{1}, Date{2});
  v->ACTIVATE(Date{5});
  // Position 0 exists in both lists and holds 0. It raises no error, but it is not a period, since
  // periods count from 1.
  EXPECT_EQ(v->ITEMFROM(0).serial, 0.0);
  EXPECT_EQ(v->ITEMTO(0).serial, 0.0);
  struct Row {
    const char* what;
    void (*apply)(cls_RSUserValid&);
  } rows[] = {
      {"end of the open period", [](cls_RSUserValid& x) { x.ITEMTO(2); }},
      {"start beyond count", [](cls_RSUserValid& x) { x.ITEMFROM(3); }},
      {"negative start", [](cls_RSUserValid& x) { x.ITEMFROM(-1); }},
      {"set a negative start", [](cls_RSUserValid& x) { x.letITEMFROM(-1, Date{1}); }},
      {"set a negative end", [](cls_RSUserValid& x) { x.letITEMTO(-1, Date{1}); }},
      {"set an end beyond count", [](cls_RSUserValid& x) { x.letITEMTO(3, Date{1}); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      r.apply(*v);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The number is that of an index outside an array, not the 4000 the grid raises.
      EXPECT_EQ(e.number(), err::Subscript);
    }
    EXPECT_EQ(periods(v), "1-2 5-open");
  }
  // A start set beyond count grows the start list; the positions between hold 0.
  v->letITEMFROM(4, Date{8});
  // The count follows the list of starts, which now has the positions 1 to 4, while only the first
  // period has an end.
  EXPECT_EQ(v->count(), 4);
  EXPECT_EQ(v->ITEMFROM(3).serial, 0.0);
  EXPECT_EQ(v->ITEMFROM(4).serial, 8.0);
  EXPECT_TRUE(v->ACTIVATED());
  EXPECT_TRUE(v->VALID(Date{8.5}));
  EXPECT_TRUE(v->VALID(Date{1.5}));
  // The period from 5 has no end and is no longer the last one, so it does not count as open. Only
  // the last start, 8, opens a period, which makes 8.5 valid and 6 not.
  EXPECT_FALSE(v->VALID(Date{6}));
}

TEST(ValidityPeriods, StoredFormPlaceholdersAndAForeignVersion) {
  auto v = make<cls_RSUserValid>();
  v->CLEAR();
  v->add(Date{kMarch1}, Date{kMarch31});
  v->ACTIVATE(Date{kMarch31 + 1.25});
  v->DATA()->letID(Variant("periods"));
  test::MemoryStream s;
  v->DATA()->STORE(logonStream(s));
  // Four items: the version, the ID, the starts and the ends.
  ASSERT_EQ(s.items.size(), 4u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_EQ(s.items[1].toString(), "periods");
  const Array& from = s.items[2].array();
  EXPECT_EQ(from.lbound(), 0);
  // Index 0 holds the placeholder, so two periods need an upper bound of 2. The ends stop at 1
  // because the open period has none, and this difference is how a reader can tell that it is
  // open.
  EXPECT_EQ(from.ubound(), 2);
  EXPECT_EQ(from.get(0).toDate().serial, 0.0);
  EXPECT_EQ(from.get(2).toDate().serial, kMarch31 + 1.25);
  EXPECT_EQ(s.items[3].array().ubound(), 1);
  s.rewind();
  auto back = make<cls_RSUserValid>();
  back->DATA()->READ(logonStream(s));
  EXPECT_EQ(periods(back), periods(v));
  // Checked by its serial because periods() drops the quarter of a day.
  EXPECT_EQ(back->ITEMFROM(2).serial, kMarch31 + 1.25);

  test::MemoryStream other;
  other.items = {Variant("1.1"), Variant("x")};
  back->DATA()->READ(logonStream(other));
  EXPECT_EQ(other.pos, 1u);
  EXPECT_EQ(periods(back), periods(v));
}

TEST(ValidityPeriods, TheEditorChangesThePeriodsInPlaceEvenWhenCancelled) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    auto v = make<cls_RSUserValid>();
    // The list is empty before the window opens, so the one period found at the end comes from the
    // button.
    v->CLEAR();
    forms::TestDriver d;
    d.whenModal("frm_RSValid", [ok](forms::Form&) {
      // "&Neu" opens a period now, then the window ends.
      forms::TestDriver::click("frm_RSValid.but_Add");
      forms::TestDriver::keys(ok ? "%o" : "%a");
    });
    EXPECT_EQ(v->EDIT(), ok);
    EXPECT_TRUE(d.finished()) << d.failures();
    // Holds for both ways of closing. The editor works on the object itself, and cancelling
    // changes only the answer of EDIT.
    EXPECT_EQ(v->count(), 1);
    EXPECT_TRUE(v->ACTIVATED());
  }
}

TEST(UsageCounters, NewStoredAndForeignVersion) {
  auto stats = make<cls_RSUserStats>();
  test::MemoryStream s;
  stats->DATA()->STORE(logonStream(s));
  ASSERT_EQ(s.items.size(), 6u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  // The four counters follow the version and one more item. They have to be stored as Long, so the
  // type is checked along with the zero.
  for (size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(s.items[i].type(), VarType::Long);
    EXPECT_EQ(s.items[i].toLong(), 0);
  }
  stats->MAILS = 3;
  test::MemoryStream other;
  other.items = {Variant("1.1"), Variant(""), Variant(1), Variant(2), Variant(3), Variant(4)};
  stats->DATA()->READ(logonStream(other));
  EXPECT_EQ(other.pos, 1u);
  // The foreign record is complete and has numbers to offer, yet the counter keeps its 3, because
  // nothing after the version is read.
  EXPECT_EQ(stats->MAILS, 3);
}

}  // namespace zrv::stavik
