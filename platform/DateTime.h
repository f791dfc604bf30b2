// Dates: serial numbers of the platform and their text forms.
//
// A date is the number of days since 1899-12-30 with the time of day as the fraction. Dates
// before that day keep their time as a positive distance from midnight (-1.25 is 1899-12-29
// 06:00), as stored files of the platform do. Text forms follow the locale's short date and long
// time formats; the reader is tolerant (ISO dates, the locale's order, a time with or without
// seconds and AM/PM) because users and old files write dates in many ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Locale.h"
#include "platform/Variant.h"

namespace zrv::datetime {

struct Parts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Valid years are 100 to 9999, as the platform allows.
std::optional<Date> fromParts(const Parts& p);
Parts toParts(Date d);
bool isValidSerial(double serial);
// Day of week, 1 = Sunday ... 7 = Saturday (the platform's Weekday default).
int weekday(Date d);

// CStr of a date: the short date, the long time, or both (the date is left out for day 0, so
// serial 0 prints "12:00:00 AM"; the time is left out for midnight of any other day).
std::string format(Date d, const LocaleSettings& loc = locale::current());
// ISO form "yyyy-mm-dd hh:nn:ss", for invariant texts.
std::string formatInvariant(Date d);
// Reads a date or a time or both; nothing when the text is no date.
std::optional<Date> parse(std::string_view text, const LocaleSettings& loc = locale::current());

}  // namespace zrv::datetime
