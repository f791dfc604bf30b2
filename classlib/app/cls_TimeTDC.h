// Time stamps ("TDC"): a moment as one package text of two Longs, the millisecond of the day and
// the day number, so stamps travel through packages, registry values and messages like any other
// value.
//
// The day number of d.m.y is 365y + y\4 - y\100 + y\400, plus 1 when y is no leap year, plus the
// days of the months before m, plus d - 1 (4 May 2006 is day 732800); it equals the proleptic
// Gregorian ordinal (1 Jan of year 1 = 1) plus 365. SPECIFIC(2006, 5, 4, 0, 0, 0, 0) is
// "3" chr8 "0" chr8 "3" chr8 "732800" chr8.
//
// cls_TimeTDC (sys_Global.TDC, mdl_Global::hTDC) makes the stamp of the present moment and holds
// the two helpers: CREATE (a public field, cls_TimeTDCCreate) makes stamps of given moments and
// PARSE (cls_TimeTDCParse) reads them back. Nothing compares or computes stamps yet: no caller
// asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_TimeTDCCreate;
class cls_TimeTDCParse;

class cls_TimeTDC : public Object {
  ZRV_OBJECT(cls_TimeTDC)
 public:
  cls_TimeTDC();

  // Makes stamps of given moments (SPECIFIC) and of now (CURRENT); a public field, so a caller
  // can put a creator of its own in its place.
  Ref<cls_TimeTDCCreate> CREATE;
  // The stamp of the present moment (the runtime's clock), with the milliseconds 0.
  std::string CURRENT();
  // The readers of a stamp's parts (days, hours ...); it is made with the object and shared.
  Ref<cls_TimeTDCParse> PARSE() const { return parse_; }

  // The parts of a stamp and their conversions, for C++ callers.
  struct Stamp {
    int32_t milliseconds = 0;  // of the day, 0 to 86 399 999
    int32_t days = 0;          // the day number
  };
  // The day number of a date. Months outside 1 to 12 carry into the year and days run on into the
  // following months, as the platform's date building does; the date after that must lie in the
  // years 1 to 9999 (5, invalid procedure call, otherwise).
  static int32_t dayNumber(int32_t year, int32_t month, int32_t day);
  // The date of a day number (the inverse of dayNumber).
  static void dateOf(int32_t days, int32_t& rYear, int32_t& rMonth, int32_t& rDay);
  // The package text of a stamp, and the stamp of a package text (an empty text reads as 0, 0).
  static std::string text(const Stamp& stamp);
  static Stamp read(std::string_view tdc);
  // The stamp of a moment: hours, minutes, seconds and milliseconds beyond their ranges (or
  // negative) carry into the day number; a moment that lands outside the years 1 to 9999 raises 5.
  static Stamp of(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                  int32_t milli);

 private:
  Ref<cls_TimeTDCParse> parse_;
};

// CREATE of the time stamp service.
class cls_TimeTDCCreate : public Object {
  ZRV_OBJECT(cls_TimeTDCCreate)
 public:
  // The stamp of the given moment (see cls_TimeTDC::of).
  std::string SPECIFIC(int32_t pYear, int32_t pMonth, int32_t pDay, int32_t pHour = 0, int32_t pMinute = 0,
                       int32_t pSecond = 0, int32_t pMilli = 0);
};

// PARSE of the time stamp service: the parts of a stamp.
class cls_TimeTDCParse : public Object {
  ZRV_OBJECT(cls_TimeTDCParse)
 public:
  // The day number (4 May 2006 = 732800).
  int32_t DAYS(const std::string& pTDC);
  // The millisecond of the day.
  int32_t MILLISECONDS(const std::string& pTDC);
  int32_t YEAR(const std::string& pTDC);
  int32_t MONTH(const std::string& pTDC);
  int32_t DAY(const std::string& pTDC);
  int32_t HOUR(const std::string& pTDC);
  int32_t MINUTE(const std::string& pTDC);
  int32_t SECOND(const std::string& pTDC);
  int32_t MILLI(const std::string& pTDC);
};

namespace mdl_Global {
// The calling thread's shared time stamp service (sys_Global.TDC).
Ref<cls_TimeTDC> hTDC();
}  // namespace mdl_Global

}  // namespace zrv::stavik
