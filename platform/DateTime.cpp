/*
 * Converts between serial day numbers, calendar fields and text. The calendar arithmetic runs on
 * whole days counted from 1970-01-01, and kUnixDay shifts that count to and from the serial scale.
 * Formatting checks the serial, splits it with toParts and fills in the text; parsing goes the
 * other way, collecting numbers from the text and letting fromParts reject impossible dates.
 * Because serials below zero carry their time as a distance away from zero, they do not grow
 * evenly with time, so code that rounds or carries has to leave that form first.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::datetime {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// 1970-01-01, the origin of daysFromCivil, is serial day 25569.
constexpr int64_t kUnixDay = 25'569;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the previous year, so the year starts in March and a
  // leap day falls at its very end, where it shifts no other month.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero; taking off 399 first makes it round down for negative years,
  // which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The 153/5 term gives the days before a month counted from March. For 1970-01-01 the year is
  // now 1969 and the month index 10, so doy is 306, doe is 135080, and 4 * 146097 + 135080 -
  // 719468 gives 0.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, using the same years that start in March and blocks of 400 years, or
// 146097 days. The two must keep the same offset, or dates would no longer survive a round trip.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Removes the leap days gathered so far before dividing by 365; without this the last days of a
  // long block would land in the following year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Needs m within 1 to 12, as it indexes the table directly. Century years are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Handles the format as runs of one repeated character, where the run length picks the padded or
// plain form: "d" gives 5 and "dd" gives 05. Minutes and seconds get two digits whatever the
// length, and characters without a meaning here are copied as they stand.
std::string applyFormat(const std::string& fmt, const Parts& p, const LocaleSettings& loc) {
  std::string out;
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    size_t n = 1;
    while (i + n < fmt.size() && fmt[i + n] == c) ++n;
    switch (c) {
      case 'd': out += n >= 2 ? two(p.day) : std::to_string(p.day); break;
      case 'M': out += n >= 2 ? two(p.month) : std::to_string(p.month); break;
      case 'y': out += n >= 3 ? std::to_string(p.year) : two(p.year % 100); break;
      case 'H': out += n >= 2 ? two(p.hour) : std::to_string(p.hour); break;
      case 'h': {
        // On the 12-hour clock hour 0 and hour 12 both show as 12, and 13 shows as 1.
        int h = p.hour % 12;
        if (h == 0) h = 12;
        out += n >= 2 ? two(h) : std::to_string(h);
        break;
      }
      case 'm': out += two(p.minute); break;
      case 's': out += two(p.second); break;
      case 't': out += p.hour < 12 ? loc.am : loc.pm; break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  // A format whose AM/PM designator is empty may leave a trailing blank.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isValidSerial(double serial) {
  // 100-01-01 to 9999-12-31 23:59:59.
  return std::isfinite(serial) && serial >= -657434.0 && serial < 2958466.0;
}

std::optional<Date> fromParts(const Parts& p) {
  // The month is tested before daysInMonth is called, and the short-circuit keeps a bad month from
  // indexing past its table.
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > daysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
    return std::nullopt;
  const int64_t day0 = daysFromCivil(p.year, p.month, p.day) + kUnixDay;
  const double frac =
      static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
      static_cast<double>(kMsPerDay);
  // Before day zero the time is subtracted, so 18:00 on 1899-12-28 is day -2 and becomes -2.75,
  // not -1.25.
  const double serial = day0 >= 0 ? static_cast<double>(day0) + frac : static_cast<double>(day0) - frac;
  return Date{serial};
}

Parts toParts(Date date) {
  // Serials outside the platform's years cannot be split; they are clamped to the nearest valid
  // day so no arithmetic below overflows (callers that print such dates raise first).
  double s = date.serial;
  // Infinities and NaN become day zero, because converting them to an integer below would be
  // undefined.
  if (!std::isfinite(s)) s = 0;
  if (s < -657434.0) s = -657434.0;
  if (s >= 2958466.0) s = 2958465.0 + 86399.0 / 86400.0;
  int64_t day = static_cast<int64_t>(std::trunc(s));
  // The absolute value undoes the subtraction in fromParts: -2.75 splits into day -2 and 0.75,
  // which is 18:00.
  double frac = std::fabs(s - static_cast<double>(day));
  // Most times have no exact binary fraction, so this rounds to the nearest millisecond;
  // truncating could show a time one millisecond early.
  int64_t ms = static_cast<int64_t>(std::llround(frac * static_cast<double>(kMsPerDay)));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += s >= 0 ? 1 : -1;
  }
  Parts p;
  civilFromDays(day - kUnixDay, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3'600'000);
  p.minute = static_cast<int>(ms / 60'000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

int weekday(Date d) {
  int64_t day = static_cast<int64_t>(std::trunc(d.serial));
  // Serial 0 (1899-12-30) was a Saturday.
  int64_t w = (day + 6) % 7;
  // The remainder of a negative number is negative or zero, so earlier days are moved back into 0
  // to 6. Serial -7 gives -1, then 6, and returns 7, a Saturday like serial 0.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

std::string format(Date d, const LocaleSettings& loc) {
  // Must come before toParts, which would quietly clamp a serial outside the range and print a
  // wrong date.
  if (!isValidSerial(d.serial)) raise(err::Overflow);
  // Shown to the second: round on a continuous millisecond line, so 23:59:59.6 becomes the next
  // day, then split again.
  Parts p = toParts(d);
  const int64_t day = static_cast<int64_t>(std::trunc(d.serial));
  int64_t line = day * kMsPerDay + ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  // Rounds to the nearest second. Integer division truncates toward zero, so negative values with
  // a remainder lose one more second to round down: -1600 becomes -1100, then -1000, then -2000.
  line = (line + 500) / 1000 * 1000 - (line + 500 < 0 && (line + 500) % 1000 != 0 ? 1000 : 0);
  int64_t rDay = line / kMsPerDay;
  int64_t rMs = line % kMsPerDay;
  // Brings the time back to a positive offset from its own midnight: -64,800,000 divides to day 0
  // with a negative remainder and becomes day -1 at 06:00.
  if (rMs < 0) {
    rMs += kMsPerDay;
    --rDay;
  }
  civilFromDays(rDay - kUnixDay, p.year, p.month, p.day);
  p.hour = static_cast<int>(rMs / 3'600'000);
  p.minute = static_cast<int>(rMs / 60'000 % 60);
  p.second = static_cast<int>(rMs / 1000 % 60);
  p.millisecond = 0;
  // Day zero prints its time alone (midnight included: CStr(CDate(0)) is "12:00:00 AM"), any
  // other midnight its date alone.
  const bool hasDate = rDay != 0;
  const bool hasTime = rMs != 0 || !hasDate;
  std::string out;
  if (hasDate) out = applyFormat(loc.shortDate, p, loc);
  if (hasTime) {
    if (!out.empty()) out += ' ';
    out += applyFormat(loc.longTime, p, loc);
  }
  return out;
}

std::string formatInvariant(Date d) {
  if (!isValidSerial(d.serial)) raise(err::Overflow);
  Parts p = toParts(d);
  char b[32];
  // Milliseconds are dropped here, not rounded as in format, so 23:59:59.6 stays on its day as
  // 23:59:59.
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return b;
}

std::optional<Date> parse(std::string_view text, const LocaleSettings& loc) {
  // Split into blank-separated chunks; an ISO "T" between date and time counts as a blank.
  std::vector<std::string> chunks;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool isoT = (c == 'T' || c == 't') && i > 0 && i + 1 < text.size() && isDigit(text[i - 1]) &&
                      isDigit(text[i + 1]);
    if (c == ' ' || c == '\t' || c == ',' || isoT) {
      if (!cur.empty()) chunks.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) chunks.push_back(cur);
  if (chunks.empty()) return std::nullopt;

  std::vector<int> dateNums;
  std::vector<size_t> dateLens;
  // An hour of -1 means no time has been read yet; this also lets a second time chunk be refused.
  int hour = -1, minute = 0, second = 0, ms = 0;
  int ampm = 0;  // 1 am, 2 pm
  bool haveDate = false;
  for (const std::string& ch : chunks) {
    std::string up = upper(ch);
    if (up == "AM" || up == "A.M." || (!loc.am.empty() && up == upper(loc.am))) {
      ampm = 1;
      continue;
    }
    if (up == "PM" || up == "P.M." || (!loc.pm.empty() && up == upper(loc.pm))) {
      ampm = 2;
      continue;
    }
    if (ch.find(':') != std::string::npos) {
      if (hour >= 0) return std::nullopt;
      std::vector<std::string> f;
      std::string part;
      for (char c : ch) {
        if (c == ':') {
          f.push_back(part);
          part.clear();
        } else {
          part.push_back(c);
        }
      }
      f.push_back(part);
      if (f.size() < 2 || f.size() > 3) return std::nullopt;
      // Seconds may carry a fraction.
      std::string secFrac;
      if (f.size() == 3) {
        auto dot = f[2].find_first_of(".,");
        if (dot != std::string::npos) {
          secFrac = f[2].substr(dot + 1);
          f[2].resize(dot);
        }
      }
      int vals[3] = {0, 0, 0};
      for (size_t k = 0; k < f.size(); ++k) {
        // At most two digits per field, so stoi cannot overflow. Values such as 75 still pass here
        // and are refused by the range checks at the end.
        if (f[k].empty() || f[k].size() > 2) return std::nullopt;
        for (char c : f[k])
          if (!isDigit(c)) return std::nullopt;
        vals[k] = std::stoi(f[k]);
      }
      for (char c : secFrac)
        if (!isDigit(c)) return std::nullopt;
      hour = vals[0];
      minute = vals[1];
      second = vals[2];
      if (!secFrac.empty()) {
        // Pads or cuts the fraction to three digits, so ".5" is 500 ms and ".1239" is 123 ms.
        std::string three = (secFrac + "000").substr(0, 3);
        ms = std::stoi(three);
      }
      continue;
    }
    if (haveDate) return std::nullopt;
    // A date chunk: numbers separated by ".", "/" or "-".
    std::string num;
    // Runs one step past the end so that the last number is stored by the same branch as those
    // before a separator.
    for (size_t k = 0; k <= ch.size(); ++k) {
      char c = k < ch.size() ? ch[k] : '\0';
      if (k < ch.size() && isDigit(c)) {
        num.push_back(c);
      } else if (k == ch.size() || c == '.' || c == '/' || c == '-') {
        if (num.empty()) {
          if (k == ch.size() && c == '\0' && !dateNums.empty() && ch.back() == '.') break;  // "4.5."
          return std::nullopt;
        }
        if (num.size() > 4) return std::nullopt;
        dateNums.push_back(std::stoi(num));
        dateLens.push_back(num.size());
        num.clear();
      } else {
        return std::nullopt;
      }
    }
    haveDate = true;
  }
  if (ampm != 0) {
    // AM or PM needs a time with an hour from 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM
    // becomes 13.
    if (hour < 0 || hour > 12 || hour == 0) return std::nullopt;
    if (ampm == 1 && hour == 12) hour = 0;
    if (ampm == 2 && hour < 12) hour += 12;
  }

  Parts p;
  if (haveDate) {
    // Years of one or two digits fall within 1930 to 2029: 29 is 2029 and 30 is 1930. The digit
    // count decides, so "0029" stays year 29 and fromParts refuses it.
    auto fixYear = [](int y, size_t len) { return len <= 2 ? (y < 30 ? 2000 + y : 1900 + y) : y; };
    int y, m, d;
    if (dateNums.size() == 3) {
      // A first number of three or more digits is the year, as in ISO dates, whatever order the
      // locale uses.
      if (dateLens[0] >= 3) {
        y = dateNums[0], m = dateNums[1], d = dateNums[2];
      } else if (loc.dayFirst()) {
        d = dateNums[0], m = dateNums[1], y = fixYear(dateNums[2], dateLens[2]);
      } else {
        m = dateNums[0], d = dateNums[1], y = fixYear(dateNums[2], dateLens[2]);
      }
    } else if (dateNums.size() == 2) {
      // A date without a year takes the current one, so the same text can give another result next
      // year.
      y = toParts(clock::now()).year;
      if (loc.dayFirst())
        d = dateNums[0], m = dateNums[1];
      else
        m = dateNums[0], d = dateNums[1];
    } else {
      return std::nullopt;
    }
    // A month above 12 means the other order was meant, as the platform reads "13/1/2000".
    if (m > 12 && d <= 12 && dateLens[0] < 3) std::swap(m, d);
    p.year = y;
    p.month = m;
    p.day = d;
  }
  if (hour >= 0) {
    p.hour = hour;
    p.minute = minute;
    p.second = second;
    p.millisecond = ms;
  }
  if (!haveDate) {
    if (hour < 0) return std::nullopt;
    // A time alone does not pass through fromParts, so its ranges are checked here; the result is
    // a fraction of day zero.
    if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
    return Date{static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
                static_cast<double>(kMsPerDay)};
  }
  return fromParts(p);
}

}  // namespace zrv::datetime
