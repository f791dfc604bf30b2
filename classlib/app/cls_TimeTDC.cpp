/*
 * Creates and reads time stamps, each a day number and the milliseconds of that day packed into
 * text. SPECIFIC and CURRENT go through of, which normalises the parts and checks the calendar
 * range, and then through text. The parse methods go the other way: read unpacks the pair, then
 * dateOf or msOfDay derives the part asked for. Reading does not check the range, so a stamp made
 * elsewhere may hold other values.
 */
#include "classlib/app/cls_TimeTDC.h"

#include <array>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/mdl_package.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

namespace zrv::stavik {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr std::array<int, 12> kDaysBefore{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Day numbers of 1 Jan 1 and 31 Dec 9999: the platform's dates end there, so stamps do too.
constexpr int64_t kFirstDay = 366;
constexpr int64_t kLastDay = 3'652'424;
// The day number of 1 Jan 1970 (proleptic ordinal 719163, plus 365).
constexpr int64_t kUnixEpochDays = 719'163 + 365;

// C++ division cuts toward zero, so -1 / 12 is 0; this gives -1, which lets month 0 and negative
// times borrow from the unit above.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A day number inside the platform's calendar, else 5.
int64_t checkedDay(int64_t days) {
  if (days < kFirstDay || days > kLastDay) raise(err::InvalidCall);
  return days;
}

int64_t dayNumber64(int64_t year, int64_t month, int64_t day) {
  // Months outside 1 to 12 move the year: month 14 of 2023 becomes month 2 of 2024, month 0
  // becomes December of the year before. Afterwards the month is a valid index into kDaysBefore.
  year += floorDiv(month - 1, 12);
  month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
  if (year < 1 || year > 9999) raise(err::InvalidCall);
  const bool leap = isLeap(year);
  // year / 4 already counts a leap year's extra day in January, so common years get 1 more and
  // leap years only from March on. For 1 Jan 1 this is 365 + 1 + 0 + 1 - 1 = 366, which is
  // kFirstDay. The day itself may lie outside its month: day 0 is the last day of the month
  // before.
  return checkedDay(365 * year + year / 4 - year / 100 + year / 400 + (leap ? 0 : 1) +
                    kDaysBefore[static_cast<size_t>(month - 1)] + (leap && month > 2 ? 1 : 0) + day - 1);
}

// Raises an overflow error where a plain cast would change the value.
int32_t narrow(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) raise(err::Overflow);
  return static_cast<int32_t>(v);
}

}  // namespace

ZRV_CLASS(cls_TimeTDC, kLibrary, ClassKind::Creatable, "") {
  c.field("CREATE", &cls_TimeTDC::CREATE);
  c.method("CURRENT", &cls_TimeTDC::CURRENT);
  c.get("PARSE", &cls_TimeTDC::PARSE);
}
ZRV_SERVICE("TDC", cls_TimeTDC);

ZRV_CLASS(cls_TimeTDCCreate, kLibrary, ClassKind::NotCreatable, "") {
  c.method("SPECIFIC", &cls_TimeTDCCreate::SPECIFIC,
           {"pYear", "pMonth", "pDay", opt("pHour", int32_t{0}), opt("pMinute", int32_t{0}), opt("pSecond", int32_t{0}),
            opt("pMilli", int32_t{0})});
}

ZRV_CLASS(cls_TimeTDCParse, kLibrary, ClassKind::NotCreatable, "") {
  c.method("DAYS", &cls_TimeTDCParse::DAYS, {"pTDC"});
  c.method("MILLISECONDS", &cls_TimeTDCParse::MILLISECONDS, {"pTDC"});
  c.method("YEAR", &cls_TimeTDCParse::YEAR, {"pTDC"});
  c.method("MONTH", &cls_TimeTDCParse::MONTH, {"pTDC"});
  c.method("DAY", &cls_TimeTDCParse::DAY, {"pTDC"});
  c.method("HOUR", &cls_TimeTDCParse::HOUR, {"pTDC"});
  c.method("MINUTE", &cls_TimeTDCParse::MINUTE, {"pTDC"});
  c.method("SECOND", &cls_TimeTDCParse::SECOND, {"pTDC"});
  c.method("MILLI", &cls_TimeTDCParse::MILLI, {"pTDC"});
}

// Both helpers are made together with the service, as their classes cannot be created by
// late-bound callers.
cls_TimeTDC::cls_TimeTDC() : CREATE(make<cls_TimeTDCCreate>()), parse_(make<cls_TimeTDCParse>()) {}

int32_t cls_TimeTDC::dayNumber(int32_t year, int32_t month, int32_t day) {
  // The cast loses nothing, since dayNumber64 returns at most kLastDay.
  return static_cast<int32_t>(dayNumber64(year, month, day));
}

void cls_TimeTDC::dateOf(int32_t days, int32_t& rYear, int32_t& rMonth, int32_t& rDay) {
  // Civil date from days since 1970-01-01 (proleptic Gregorian, 400-year eras).
  int64_t z = int64_t{days} - kUnixEpochDays + 719'468;
  // Years start on 1 March here, which puts the leap day last; an era is 400 years or 146097 days.
  // Day 719528 gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1 January 1970.
  const int64_t era = floorDiv(z, 146'097);
  const int64_t doe = z - era * 146'097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // following calendar year.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  rYear = narrow(yoe + era * 400 + (m <= 2 ? 1 : 0));
  rMonth = static_cast<int32_t>(m);
  rDay = static_cast<int32_t>(d);
}

std::string cls_TimeTDC::text(const Stamp& stamp) {
  // Milliseconds come first, then days; read unpacks in the same order, so both must change
  // together.
  const Variant values[] = {Variant(stamp.milliseconds), Variant(stamp.days)};
  return mdl_package::pack(values);
}

cls_TimeTDC::Stamp cls_TimeTDC::read(std::string_view tdc) {
  Stamp s;
  // The targets refer to the fields of s, so unpack fills the stamp directly.
  Variant targets[] = {Variant::ref(s.milliseconds), Variant::ref(s.days)};
  mdl_package::unpack(tdc, targets);
  return s;
}

cls_TimeTDC::Stamp cls_TimeTDC::of(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                   int32_t second, int32_t milli) {
  // Calculated in 64 bits, because large hour counts would overflow 32.
  const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + milli;
  // Hour 25 is 90,000,000 ms: carry 1 and 3,600,000 left, 01:00 on the next day. Hour -1 gives
  // carry -1 and 82,800,000, 23:00 on the day before.
  const int64_t carry = floorDiv(ms, kMsPerDay);
  Stamp s;
  s.milliseconds = static_cast<int32_t>(ms - carry * kMsPerDay);
  // Times past midnight carry on like days and months do, and meet the same end of the calendar.
  s.days = static_cast<int32_t>(checkedDay(dayNumber64(year, month, day) + carry));
  return s;
}

std::string cls_TimeTDC::CURRENT() {
  const datetime::Parts p = datetime::toParts(clock::now());
  // Milliseconds are passed as 0, so current stamps are exact to the second only.
  return text(of(p.year, p.month, p.day, p.hour, p.minute, p.second, 0));
}

std::string cls_TimeTDCCreate::SPECIFIC(int32_t pYear, int32_t pMonth, int32_t pDay, int32_t pHour, int32_t pMinute,
                                        int32_t pSecond, int32_t pMilli) {
  return cls_TimeTDC::text(cls_TimeTDC::of(pYear, pMonth, pDay, pHour, pMinute, pSecond, pMilli));
}

namespace {
int32_t msOfDay(const std::string& tdc) {
  // Folds a stored value outside one day back into it, so -1 becomes 86,399,999; the stamp's day
  // number is not adjusted for that.
  const int64_t ms = cls_TimeTDC::read(tdc).milliseconds;
  return static_cast<int32_t>(ms - floorDiv(ms, kMsPerDay) * kMsPerDay);
}
int32_t datePart(const std::string& tdc, int which) {
  int32_t y = 0, m = 0, d = 0;
  cls_TimeTDC::dateOf(cls_TimeTDC::read(tdc).days, y, m, d);
  return which == 0 ? y : which == 1 ? m : d;
}
}  // namespace

int32_t cls_TimeTDCParse::DAYS(const std::string& pTDC) { return cls_TimeTDC::read(pTDC).days; }
int32_t cls_TimeTDCParse::MILLISECONDS(const std::string& pTDC) { return msOfDay(pTDC); }
int32_t cls_TimeTDCParse::YEAR(const std::string& pTDC) { return datePart(pTDC, 0); }
int32_t cls_TimeTDCParse::MONTH(const std::string& pTDC) { return datePart(pTDC, 1); }
int32_t cls_TimeTDCParse::DAY(const std::string& pTDC) { return datePart(pTDC, 2); }
// For 50,709,000 ms the hour is 14, the minute 845 % 60 = 5 and the second 50709 % 60 = 9. msOfDay
// is never negative, so neither are these parts.
int32_t cls_TimeTDCParse::HOUR(const std::string& pTDC) { return msOfDay(pTDC) / 3'600'000; }
int32_t cls_TimeTDCParse::MINUTE(const std::string& pTDC) { return msOfDay(pTDC) / 60'000 % 60; }
int32_t cls_TimeTDCParse::SECOND(const std::string& pTDC) { return msOfDay(pTDC) / 1000 % 60; }
int32_t cls_TimeTDCParse::MILLI(const std::string& pTDC) { return msOfDay(pTDC) % 1000; }

namespace mdl_Global {
Ref<cls_TimeTDC> hTDC() { return Services::get<cls_TimeTDC>("TDC"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
