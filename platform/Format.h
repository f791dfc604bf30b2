// Format: a value as text by a user's pattern, as the platform's Format function writes it.
//
// Table cells, matrix and vector displays, number columns of the maths service and reports show
// values through patterns that users and stored files supply ("#0.00", "####0.000",
// "dd.mm.yyyy HH:MM:SS", "0.00E-00" ...), so the pattern language is the platform's:
//
// - Numbers: sections "positive;negative;zero;null"; 0 (digit, padded) and # (digit if needed);
//   "." the locale's decimal separator; "," between digit places groups thousands with the
//   locale's separator, directly before the decimal point (or the end) it divides by 1000; %
//   multiplies by 100; E+ E- e+ e- give scientific form with as many exponent digits as the 0
//   after them ask for; "text" and \c are literal, other characters appear as they are. Rounding
//   is half away from zero on the value's 15 significant decimal digits (Currency and Decimal
//   exactly), so 1.005 with "0.00" gives 1.01. A negative value without its own section gets "-"
//   in front of everything, unless it rounds to zero.
// - Dates and times: d dd ddd dddd ddddd (short date) dddddd (long date), w ww (weekday and week
//   of the year by the first day of the week and first week of the year rules), m mm mmm mmmm
//   (minutes when they follow an hour or precede seconds), q, y (day of the year) yy yyyy, h hh
//   n nn s ss, ttttt (long time), c (general date), AM/PM am/pm A/P a/p AMPM (12-hour clock),
//   "/" the locale's date separator and ":" the time separator. Letters are case-insensitive, so
//   "dd.mm.yyyy HH:MM:SS" is day, month, year and 24-hour hours, minutes, seconds.
// - Texts: @ (character or blank) & (character or nothing) < (lower case) > (upper case) !
//   (fill from the left).
// - Named formats: General Number, Currency, Fixed, Standard, Percent, Scientific, Yes/No,
//   True/False, On/Off, General Date, Long Date, Medium Date, Short Date, Long Time, Medium Time,
//   Short Time.
//
// The pattern decides how a value is read: a date pattern shows numbers as date serials and reads
// date texts; a number pattern shows dates as their serial and reads numeric texts; a text that is
// no number or date comes back unchanged. Without a pattern the value's own text form is used
// (CStr; Empty gives ""). Null raises 94 unless the pattern has a null section; an object is
// formatted through its default value and raises 13 when it has none.
#pragma once

#include <string>
#include <string_view>

#include "platform/Locale.h"
#include "platform/Variant.h"

namespace zrv {

// The platform's constants for week calculations; System takes the locale's custom (Monday and
// first four-day week for German and French, Sunday and 1 January otherwise).
enum class FirstDayOfWeek : int { System = 0, Sunday = 1, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
enum class FirstWeekOfYear : int { System = 0, Jan1 = 1, FirstFourDays = 2, FirstFullWeek = 3 };

std::string format(const Variant& value, std::string_view pattern = {},
                   FirstDayOfWeek firstDay = FirstDayOfWeek::Sunday,
                   FirstWeekOfYear firstWeek = FirstWeekOfYear::Jan1,
                   const LocaleSettings& loc = locale::current());

// The week of the year of a date (DatePart "ww"): 1 for the first week by the rule; days before
// that week belong to the last week of the year before (52 or 53).
int weekOfYear(Date d, FirstDayOfWeek firstDay, FirstWeekOfYear firstWeek,
               const LocaleSettings& loc = locale::current());

// Day and month names in the locale's language (English, German or French), for controls that show
// dates in their own patterns. weekday: 1 = Sunday ... 7; month 1 ... 12; others raise 5.
std::string_view weekdayName(int weekday, bool abbreviated, const LocaleSettings& loc = locale::current());
std::string_view monthName(int month, bool abbreviated, const LocaleSettings& loc = locale::current());

}  // namespace zrv
