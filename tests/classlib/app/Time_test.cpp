// The time service and the time stamps: day numbers, stamp texts, the running clock over
// midnight, waits that neither spin nor stretch, the delay and the time of day as text.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "classlib/app/cls_Time.h"
#include "classlib/app/cls_TimeTDC.h"
#include "classlib/core/sys_Global.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Locale.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using test::dateOf;

const char kSep = '\x08';

// Replaces the runtime's clock for one test; the clock reads `now`, which the test moves.
class TimeWithClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::setSource(clock::Source{[this] { return now; }, {}});
  }
  void TearDown() override {
    clock::resetSource();
    locale::set(locale::forTag("en-US"));
  }
  Date now = dateOf(2006, 5, 4, 12, 0, 0);
};

TEST(TimeStamp, DayNumbersFollowTheFormula) {
  Ref<cls_TimeTDC> tdc = mdl_Global::hTDC();
  struct Case {
    int y, m, d;
    int32_t days;
  };
  // 4 May 2006 is given; the others follow from the formula (leap years, century rules).
  const Case cases[] = {{2006, 5, 4, 732800},  {2004, 1, 1, 731946},  {2004, 12, 31, 732311},
                        {2005, 1, 1, 732312},  {2000, 3, 1, 730545},  {1900, 3, 1, 694020},
                        {1, 1, 1, 366},        {9999, 12, 31, 3652424}};
  for (const Case& c : cases) {
    const std::string stamp = tdc->CREATE->SPECIFIC(c.y, c.m, c.d, 0, 0, 0, 0);
    EXPECT_EQ(tdc->PARSE()->DAYS(stamp), c.days) << c.y << "-" << c.m << "-" << c.d;
  }
  // The stamp is the package of two Longs: the millisecond of the day, then the day number.
  EXPECT_EQ(tdc->CREATE->SPECIFIC(2006, 5, 4, 0, 0, 0, 0), std::string("3") + kSep + "0" + kSep + "3" + kSep +
                                                               "732800" + kSep);
  EXPECT_EQ(tdc->CREATE->SPECIFIC(2006, 5, 4, 13, 14, 15, 678),
            std::string("3") + kSep + "47655678" + kSep + "3" + kSep + "732800" + kSep);
}

TEST(TimeStamp, EveryDayMatchesTheCalendarAndReadsBack) {
  // DAYS is the proleptic Gregorian ordinal + 365; the readers invert it.
  using namespace std::chrono;
  for (sys_days d = sys_days(year(1599) / January / 1); d <= sys_days(year(2401) / March / 1); d += days(1)) {
    const year_month_day ymd(d);
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int32_t n = cls_TimeTDC::dayNumber(y, m, dd);
    ASSERT_EQ(n, d.time_since_epoch().count() + 719163 + 365) << y << "-" << m << "-" << dd;
    int32_t ry = 0, rm = 0, rd = 0;
    cls_TimeTDC::dateOf(n, ry, rm, rd);
    ASSERT_EQ(ry * 10000 + rm * 100 + rd, y * 10000 + m * 100 + dd) << n;
  }
}

TEST(TimeStamp, PartsCarryAndReadersGiveThemBack) {
  auto tdc = mdl_Global::hTDC();
  struct Case {
    int y, mo, d, h, mi, s, ms;
    int ry, rmo, rd, rh, rmi, rs, rms;
  };
  const Case cases[] = {
      {2006, 5, 4, 13, 14, 15, 678, 2006, 5, 4, 13, 14, 15, 678},
      {2006, 5, 4, 24, 0, 0, 0, 2006, 5, 5, 0, 0, 0, 0},           // hour 24 is the next midnight
      {2006, 5, 4, 0, 0, 0, -1, 2006, 5, 3, 23, 59, 59, 999},       // before midnight
      {2006, 13, 1, 0, 0, 0, 0, 2007, 1, 1, 0, 0, 0, 0},            // month 13 carries into the year
      {2006, 0, 1, 0, 0, 0, 0, 2005, 12, 1, 0, 0, 0, 0},            // month 0 is December before
      {2004, 2, 30, 0, 0, 0, 0, 2004, 3, 1, 0, 0, 0, 0},            // days run on into March
      {2006, 5, 4, 0, 90, 61, 1500, 2006, 5, 4, 1, 31, 2, 500},
  };
  for (const Case& c : cases) {
    const std::string s = tdc->CREATE->SPECIFIC(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    auto p = tdc->PARSE();
    EXPECT_EQ(p->YEAR(s), c.ry) << s;
    EXPECT_EQ(p->MONTH(s), c.rmo) << s;
    EXPECT_EQ(p->DAY(s), c.rd) << s;
    EXPECT_EQ(p->HOUR(s), c.rh) << s;
    EXPECT_EQ(p->MINUTE(s), c.rmi) << s;
    EXPECT_EQ(p->SECOND(s), c.rs) << s;
    EXPECT_EQ(p->MILLI(s), c.rms) << s;
    EXPECT_EQ(p->MILLISECONDS(s), ((c.rh * 60 + c.rmi) * 60 + c.rs) * 1000 + c.rms) << s;
  }
  // Years outside 1 to 9999 are no dates, also when days or times carry there; an empty text is
  // no stamp and reads as zeros.
  const std::array<int, 7> outside[] = {{0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0},
                                        {-5, 1, 1, 0, 0, 0, 0},     {9999, 12, 31, 24, 0, 0, 0},
                                        {9999, 12, 32, 0, 0, 0, 0}, {9999, 12, 31, 0, 0, 0, 86400000},
                                        {1, 1, 1, 0, 0, 0, -1}};
  for (const auto& o : outside) {
    try {
      tdc->CREATE->SPECIFIC(o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
      ADD_FAILURE() << o[0] << "-" << o[1] << "-" << o[2] << " " << o[3] << ":" << o[4] << ":" << o[5] << "." << o[6];
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::InvalidCall);
    }
  }
  const std::string last = tdc->CREATE->SPECIFIC(9999, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(tdc->PARSE()->DAYS(last), 3652424);
  EXPECT_EQ(tdc->PARSE()->MILLISECONDS(last), 86399999);
  EXPECT_EQ(tdc->PARSE()->DAYS(tdc->CREATE->SPECIFIC(1, 1, 2, 0, 0, 0, -86400000)), 366);
  EXPECT_EQ(tdc->PARSE()->DAYS(""), 0);
}

TEST(TimeStamp, LateBoundThroughTheGlobalObject) {
  ObjectRef g = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef tdc = dispatch::get(g, "TDC").toObject();
  EXPECT_TRUE(same(tdc, mdl_Global::hTDC()));
  EXPECT_TRUE(same(dispatch::get(dispatch::get(g, "TIME").toObject(), "TDC").toObject(), tdc));
  ObjectRef create = dispatch::get(tdc, "CREATE").toObject();
  // Hour, minute, second and milliseconds may be left out.
  const std::string stamp = dispatch::invoke(create, "SPECIFIC", 2006, 5, 4).toString();
  ObjectRef parse = dispatch::get(tdc, "PARSE").toObject();
  EXPECT_EQ(dispatch::invoke(parse, "DAYS", stamp).toLong(), 732800);
}

TEST_F(TimeWithClock, CurrentStampHasNoMilliseconds) {
  now = dateOf(2006, 5, 4, 13, 14, 15, 678);
  auto tdc = mdl_Global::hTDC();
  EXPECT_EQ(tdc->CURRENT(), tdc->CREATE->SPECIFIC(2006, 5, 4, 13, 14, 15, 0));
}

TEST_F(TimeWithClock, PassedKeepsRisingOverMidnight) {
  auto time = make<cls_Time>();
  now = dateOf(2006, 5, 4, 23, 59, 59, 500);
  EXPECT_NEAR(time->PASSED(), 86399.5, 1e-3);
  now = dateOf(2006, 5, 5, 0, 0, 0, 250);
  EXPECT_NEAR(time->PASSED(), 86400.25, 1e-3);
  now = dateOf(2006, 5, 7, 0, 0, 1);
  EXPECT_NEAR(time->PASSED(), 3 * 86400.0 + 1, 1e-3);
  // Another object counts from the day of its own first reading.
  auto later = make<cls_Time>();
  EXPECT_NEAR(later->PASSED(), 1.0, 1e-3);
  // A time-out measured across midnight is the real difference.
  auto t = make<cls_Time>();
  now = dateOf(2006, 12, 31, 23, 59, 58);
  const double start = t->PASSED();
  now = dateOf(2007, 1, 1, 0, 0, 3);
  EXPECT_NEAR(t->PASSED() - start, 5.0, 1e-3);
}

// A clock that runs with the real one and counts how often it is read: a wait reads it once per
// pass, so the count tells a wait that sleeps between passes from one that spins.
class TimeWithCountingClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::setSource(clock::Source{[this] {
                                     ++reads;
                                     const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
                                     return Date{origin_.serial + s / 86400.0};
                                   },
                                   {}});
  }
  void TearDown() override { clock::resetSource(); }
  int reads = 0;

 private:
  Date origin_ = dateOf(2006, 5, 4, 12, 0, 0);
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST_F(TimeWithCountingClock, WaitsAboutTheTimeWithoutSpinning) {
  auto time = mdl_Global::hTime();
  for (bool doEvents : {true, false}) {
    bool ran = false;
    EventLoop::current().post([&] { ran = true; });
    reads = 0;
    const auto t0 = std::chrono::steady_clock::now();
    time->WAIT(0.2, doEvents);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(wall, 0.19) << doEvents;
    EXPECT_LT(wall, 2.0) << doEvents;
    // About a pass per slice (twice that leaves room for other work that wakes the loop); a wait
    // that spins makes many thousands.
    const auto slices = static_cast<int>(std::chrono::duration<double>(wall) / EventLoop::kSlice);
    EXPECT_LE(reads, 2 * slices + 10) << "the wait kept a core busy (doEvents " << doEvents << ")";
    // Posted work runs during a wait that lets events run, and only then.
    EXPECT_EQ(ran, doEvents);
    EventLoop::current().yield();
  }
  // Nothing to wait for: back without a single pass.
  reads = 0;
  time->WAIT(0);
  time->WAIT(-3, false);
  EXPECT_EQ(reads, 0);
}

TEST_F(TimeWithClock, WaitFollowsTheTimeServiceClock) {
  auto time = make<cls_Time>();
  // A clock that runs an hour per reading ends a long wait at once.
  clock::setSource(clock::Source{[this] { return now = Date{now.serial + 1.0 / 24}; }, {}});
  auto t0 = std::chrono::steady_clock::now();
  time->WAIT(600);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);  // not 600 s
  // A clock that stands still (or was set back) does not stretch the wait beyond its length.
  clock::setSource(clock::Source{[this] { return now; }, {}});
  t0 = std::chrono::steady_clock::now();
  time->WAIT(0.1);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(wall, 0.09);
  EXPECT_LT(wall, 2.0);
}

TEST(TimeDelay, SleepsThroughThePortLibrary) {
  auto time = mdl_Global::hTime();
  auto t0 = std::chrono::steady_clock::now();
  time->DELAY(30);
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.029);
  t0 = std::chrono::steady_clock::now();
  time->DELAY(-1);  // a negative count waits nothing (not 65535 ms)
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
}

TEST_F(TimeWithClock, CurrentTimeInTheLocalesFormat) {
  struct Case {
    const char* tag;
    Date when;
    const char* text;
  };
  const Case cases[] = {
      {"de-DE", dateOf(2006, 5, 4, 13, 5, 9, 999), "13:05:09"},  // cut, not rounded
      {"en-US", dateOf(2006, 5, 4, 13, 5, 9), "1:05:09 PM"},
      {"en-US", dateOf(2006, 5, 4, 0, 0, 0), "12:00:00 AM"},
      {"de-DE", dateOf(2006, 5, 4, 0, 0, 0), "00:00:00"},
  };
  auto time = mdl_Global::hTime();
  for (const Case& c : cases) {
    locale::set(locale::forTag(c.tag));
    now = c.when;
    EXPECT_EQ(time->CURTIME(), c.text) << c.tag;
  }
}

}  // namespace
}  // namespace zrv::stavik
