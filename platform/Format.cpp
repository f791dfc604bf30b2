// Format: values as text by the platform's pattern language (see Format.h for the language).
#include "platform/Format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv {
namespace {

// ---- names -----------------------------------------------------------------------------------

struct Names {
  // The day tables start at Sunday, because weekday numbers run from 1 for Sunday and callers
  // index with weekday - 1. The month tables likewise start at January and are indexed with month
  // - 1.
  const char* days[7];
  const char* shortDays[7];
  const char* months[12];
  const char* shortMonths[12];
};

const Names kEnglish = {
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}};
const Names kGerman = {
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}};
// Accented letters are single-byte codes. The literals "d\xE9" "cembre" and "d\xE9" "c." are split
// because a hex escape takes every hex digit that follows it, so an unsplit c would become part of
// the escape.
const Names kFrench = {
    {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
    {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
    {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre",
     "novembre", "d\xE9" "cembre"},
    {"janv.", "f\xE9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\xFBt", "sept.", "oct.", "nov.", "d\xE9" "c."}};

constexpr int kGermanLang = 0x07;
constexpr int kFrenchLang = 0x0C;

// Languages without a table of their own get the English names. The tables have static storage, so
// the views handed out by weekdayName and monthName stay valid.
const Names& namesFor(const LocaleSettings& loc) {
  switch (loc.primaryLanguage()) {
    case kGermanLang: return kGerman;
    case kFrenchLang: return kFrench;
    default: return kEnglish;
  }
}

// The long date in this pattern language.
std::string_view longDatePattern(const LocaleSettings& loc) {
  // These patterns go back through formatDate when a date pattern holds six or more d in a row.
  // Their own longest run is four, so that recursion ends after one level; a run of six here would
  // never end.
  if (loc.primaryLanguage() == kGermanLang) return "dddd, d. mmmm yyyy";
  if (loc.primaryLanguage() == kFrenchLang) return "dddd d mmmm yyyy";
  if (equalsNoCase(loc.name, "en-GB")) return "dd mmmm yyyy";
  return "dddd, mmmm d, yyyy";
}

// The section after the semicolon serves negative values and has to carry its own minus or
// parentheses, because formatNumber passes it the bare magnitude and adds no sign.
std::string_view currencyPattern(const LocaleSettings& loc) {
  if (loc.primaryLanguage() == kGermanLang || loc.primaryLanguage() == kFrenchLang)
    return "#,##0.00 \x80;-#,##0.00 \x80";
  if (equalsNoCase(loc.name, "en-GB")) return "\xA3#,##0.00;-\xA3#,##0.00";
  return "$#,##0.00;($#,##0.00)";
}

// Takes the first character of the short date that is no field letter: "dd.MM.yyyy" gives '.',
// "yyyy-MM-dd" gives '-'. A pattern made of field letters alone falls back to '/'.
char dateSeparator(const LocaleSettings& loc) {
  for (char c : loc.shortDate)
    if (c != 'd' && c != 'M' && c != 'y') return c;
  return '/';
}

// Replaces System by the habit of the locale and passes an explicit choice through. Callers cast
// the result to int and subtract it from a weekday number, which relies on the enumerators being
// numbered like weekdays, with Sunday as 1.
FirstDayOfWeek resolve(FirstDayOfWeek d, const LocaleSettings& loc) {
  if (d != FirstDayOfWeek::System) return d;
  const int lang = loc.primaryLanguage();
  return lang == kGermanLang || lang == kFrenchLang ? FirstDayOfWeek::Monday : FirstDayOfWeek::Sunday;
}
FirstWeekOfYear resolve(FirstWeekOfYear w, const LocaleSettings& loc) {
  if (w != FirstWeekOfYear::System) return w;
  const int lang = loc.primaryLanguage();
  return lang == kGermanLang || lang == kFrenchLang ? FirstWeekOfYear::FirstFourDays : FirstWeekOfYear::Jan1;
}

std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// ---- decimal digits of a value ------------------------------------------------------------------

// |value| = 0.d1 d2 d3 ... x 10^point: significant digits without leading or trailing zeros.
struct Digits {
  // Kept apart from the digits because rounding can empty them while the flag stays set. Whoever
  // writes a minus must therefore test zero() as well.
  bool negative = false;
  std::string d;
  // 1234.5 is held as "12345" with point 4, and 0.05 as "5" with point -1. Zero is an empty digit
  // string with point 0.
  int point = 0;

  bool zero() const { return d.empty(); }
  // Dropping a leading zero moves the point, dropping a trailing one does not: "0050" with point 4
  // becomes "5" with point 2, which is still 50. The other methods rely on this form, zero() above
  // all.
  void normalise() {
    size_t lead = 0;
    while (lead < d.size() && d[lead] == '0') ++lead;
    d.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!d.empty() && d.back() == '0') d.pop_back();
    if (d.empty()) point = 0;
  }
  // Half away from zero, to frac digits after the point.
  void round(int frac) {
    // The number of leading digits that survive. For 9.995 and two places, point 1 gives keep 3,
    // so the digit at index 3, the final 5, decides the direction.
    const int keep = point + frac;
    if (keep >= static_cast<int>(d.size())) return;
    // The first digit lies beyond the rounding position, so the value is less than half a unit and
    // vanishes: 0.004 to one place has point -2 and keep -1. With keep 0 the first digit still
    // decides, and 0.06 becomes 0.1.
    if (keep < 0) {
      d.clear();
      point = 0;
      return;
    }
    const bool up = d[static_cast<size_t>(keep)] >= '5';
    d.resize(static_cast<size_t>(keep));
    if (up) {
      // The carry runs left through the nines. In 9.995, "999" turns into "000", the carry leaves
      // the front, and inserting a 1 while moving the point gives "1000" with point 2, which is
      // 10.
      int i = keep - 1;
      while (i >= 0 && d[static_cast<size_t>(i)] == '9') d[static_cast<size_t>(i--)] = '0';
      if (i < 0) {
        d.insert(d.begin(), '1');
        ++point;
      } else {
        ++d[static_cast<size_t>(i)];
      }
    }
    normalise();
  }
  // Empty for values below 1; the caller pads it with zeros as the pattern demands. Digits short
  // of the point are filled up, so "12" with point 4 gives "1200".
  std::string integerPart() const {
    if (point <= 0) return {};
    std::string s = d.substr(0, std::min(d.size(), static_cast<size_t>(point)));
    if (static_cast<size_t>(point) > d.size()) s.append(static_cast<size_t>(point) - d.size(), '0');
    return s;
  }
  // Index 0 is the first place after the point. Positions outside the stored digits read as '0' on
  // both sides: for 0.05, index 0 lies before the digits, index 1 is the 5, and index 2 lies
  // behind them.
  char fractionDigit(int i) const {
    const int pos = point + i;
    return pos >= 0 && pos < static_cast<int>(d.size()) ? d[static_cast<size_t>(pos)] : '0';
  }
};

// Stands for v divided by 10^scale. A Currency of 12.5 arrives as 125000 with scale 4: six digits
// less four give point 2, and normalise leaves "125".
Digits fromUnsigned(uint64_t v, int scale, bool negative) {
  Digits r;
  r.negative = negative;
  r.d = std::to_string(v);
  r.point = static_cast<int>(r.d.size()) - scale;
  r.normalise();
  return r;
}

Digits fromDouble(double v, int significant) {
  Digits r;
  r.negative = std::signbit(v) && v != 0;
  if (v == 0) return r;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
  // "d.dddde+XX"
  const char* e = std::strchr(buf, 'e');
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') r.d.push_back(*p);
  // The printed form has one digit before the point and Digits has none, hence the added 1:
  // 3.0e-01 becomes point 0.
  r.point = std::atoi(e + 1) + 1;
  r.normalise();
  return r;
}

Digits fromDecimal(const Decimal& x) {
  // 96-bit mantissa in three 32-bit limbs, divided by 10 repeatedly.
  uint32_t limb[3] = {x.hi, static_cast<uint32_t>(x.lo >> 32), static_cast<uint32_t>(x.lo)};
  std::string rev;
  // Each pass divides the whole mantissa by 10, from the high limb down, handing the remainder to
  // the next limb. As that remainder is below 10, each quotient fits into 32 bits again. The last
  // remainder is the lowest digit, so the digits come out backwards and are reversed below.
  while (limb[0] != 0 || limb[1] != 0 || limb[2] != 0) {
    uint64_t rem = 0;
    for (uint32_t& l : limb) {
      const uint64_t cur = (rem << 32) | l;
      l = static_cast<uint32_t>(cur / 10);
      rem = cur % 10;
    }
    rev.push_back(static_cast<char>('0' + rem));
  }
  Digits r;
  r.negative = x.negative;
  r.d.assign(rev.rbegin(), rev.rend());
  r.point = static_cast<int>(r.d.size()) - x.scale;
  r.normalise();
  return r;
}

// The digits of a value for a number pattern; nothing when it is no number.
std::optional<Digits> digitsOf(const Variant& v, const LocaleSettings& loc) {
  switch (v.type()) {
    case VarType::Empty: return Digits{};
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: {
      const int32_t i = v.toLong();
      // Widened to 64 bits before the negation, because the lowest 32-bit value has no positive
      // counterpart in 32 bits.
      return fromUnsigned(static_cast<uint64_t>(i < 0 ? -int64_t{i} : int64_t{i}), 0, i < 0);
    }
    // True counts as -1, so it takes the negative section of a number pattern where there is one.
    case VarType::Boolean: return v.toBool() ? fromUnsigned(1, 0, true) : Digits{};
    case VarType::Single:
    case VarType::Double:
      if (!std::isfinite(v.toDouble())) return std::nullopt;
      // A Single gets 7 digits because it holds no more reliably. At 15 digits a Single of 0.1
      // would show the digits of its binary approximation.
      return v.type() == VarType::Single ? fromDouble(v.toSingle(), 7) : fromDouble(v.toDouble(), 15);
    case VarType::Date: return fromDouble(v.toDate().serial, 15);
    case VarType::Currency: {
      const int64_t s = v.toCurrency().scaled;
      // The magnitude is formed in unsigned arithmetic, since negating the lowest int64_t would
      // overflow.
      const uint64_t mag = s < 0 ? uint64_t{0} - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
      return fromUnsigned(mag, 4, s < 0);
    }
    case VarType::Decimal: return fromDecimal(v.toDecimal());
    case VarType::String: {
      auto d = numtext::parse(v.stringRef(), loc);
      // Text that is no number yields nothing, and the callers then show the value's own text
      // instead of raising an error.
      if (!d || !std::isfinite(*d)) return std::nullopt;
      return fromDouble(*d, 15);
    }
    default: return std::nullopt;
  }
}

// ---- pattern sections ------------------------------------------------------------------------

// Splits at ";" outside quotes and after-backslash characters.
std::vector<std::string_view> sections(std::string_view p) {
  // The result has at least one element, even for an empty pattern, so callers may index [0]
  // unchecked. A trailing semicolon adds an empty last section. The pieces are views into p and
  // must not outlive it.
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '\\') {
      ++i;
    } else if (!quoted && c == ';') {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(start));
  return out;
}

enum class PatternKind { Number, Date, Text };

bool isDateLetter(char c) {
  switch (static_cast<char>(lowerChar(static_cast<unsigned char>(c)))) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 'c': case 't':
      return true;
    default:
      return false;
  }
}

// Decides for the whole pattern, all sections included. An unquoted 0 or # settles it as Number at
// once, even after date letters; otherwise one date letter outweighs text placeholders. "dd-mmm"
// is a Date, "@@" a Text, and a pattern of plain literals a Number.
PatternKind classify(std::string_view p) {
  bool date = false;
  bool text = false;
  bool quoted = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '0' || c == '#') return PatternKind::Number;
    if (isDateLetter(c)) date = true;
    if (c == '@' || c == '&' || c == '<' || c == '>' || c == '!') text = true;
  }
  if (date) return PatternKind::Date;
  if (text) return PatternKind::Text;
  return PatternKind::Number;
}

// ---- numbers ---------------------------------------------------------------------------------

struct NumToken {
  enum Type { Literal, Digit, Point, Comma, Percent, Exponent } type;
  std::string text;  // literal text, "0"/"#" for digits, "E"/"e" for the exponent
  char sign = '+';   // exponent: '+' always shows a sign, '-' only a minus
  int expMin = 0;    // exponent: digits at least
};

struct NumPattern {
  std::vector<NumToken> tokens;
  size_t intEnd = 0;  // tokens [0, intEnd) form the integer part
  // intPlaces counts the digit placeholders before the point, and minInt those from the first 0
  // onwards, which is the least number of digits shown. "#,##0" has 4 and 1; "0#" has 2 and 2, as
  // a # after a 0 counts too.
  int intPlaces = 0;
  int minInt = 0;
  int fracPlaces = 0;
  bool group = false;
  int scale = 0;  // thousands divisions
  bool percent = false;
  bool scientific = false;
};

// Works in two steps: first the pattern is cut into tokens, then the integer part is measured. The
// second step needs the complete list, because a comma's meaning depends on the digits on both
// sides of it.
NumPattern parseNumber(std::string_view p) {
  NumPattern r;
  bool point = false;
  bool exponent = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '"') {
      const size_t end = p.find('"', i + 1);
      // A quote that is not closed takes the rest of the pattern as literal text.
      const size_t stop = end == std::string_view::npos ? p.size() : end;
      r.tokens.push_back({NumToken::Literal, std::string(p.substr(i + 1, stop - i - 1))});
      i = stop;
    } else if (c == '\\') {
      if (i + 1 < p.size()) r.tokens.push_back({NumToken::Literal, std::string(1, p[++i])});
    } else if ((c == '0' || c == '#') && !exponent) {
      r.tokens.push_back({NumToken::Digit, std::string(1, c)});
    } else if (c == '.' && !point && !exponent) {
      point = true;
      r.tokens.push_back({NumToken::Point, "."});
    } else if (c == ',' && !exponent) {
      r.tokens.push_back({NumToken::Comma, ","});
    } else if (c == '%') {
      r.percent = true;
      r.tokens.push_back({NumToken::Percent, "%"});
    } else if ((c == 'E' || c == 'e') && i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-') && !exponent) {
      // E counts as an exponent when a sign follows it; otherwise it falls through to the
      // literals. From here on the flag turns further digits, points and commas into literals too.
      // The loop takes the exponent's own placeholders: "E+00" gives expMin 2, while a # is
      // consumed without counting.
      exponent = true;
      NumToken t{NumToken::Exponent, std::string(1, c)};
      t.sign = p[++i];
      while (i + 1 < p.size() && (p[i + 1] == '0' || p[i + 1] == '#')) t.expMin += p[++i] == '0' ? 1 : 0;
      r.tokens.push_back(t);
    } else {
      r.tokens.push_back({NumToken::Literal, std::string(1, c)});
    }
  }
  r.scientific = exponent;
  // The integer part ends at the point or the exponent.
  r.intEnd = r.tokens.size();
  for (size_t i = 0; i < r.tokens.size(); ++i)
    if (r.tokens[i].type == NumToken::Point || r.tokens[i].type == NumToken::Exponent) {
      r.intEnd = i;
      break;
    }
  bool seenZero = false;
  for (size_t i = 0; i < r.intEnd; ++i) {
    const NumToken& t = r.tokens[i];
    if (t.type == NumToken::Digit) {
      ++r.intPlaces;
      if (t.text == "0") seenZero = true;
      if (seenZero) ++r.minInt;
    } else if (t.type == NumToken::Comma) {
      // A comma between digit placeholders asks for grouping, and one behind the last of them
      // divides by a thousand. "#,##0" groups, "0,," scales twice and shows millions, and "#,##0,"
      // does both. A comma before the first digit has no effect.
      bool before = false, after = false;
      for (size_t j = 0; j < i; ++j) before |= r.tokens[j].type == NumToken::Digit;
      for (size_t j = i + 1; j < r.intEnd; ++j) after |= r.tokens[j].type == NumToken::Digit;
      if (before && after) r.group = true;
      else if (before) ++r.scale;
    }
  }
  for (size_t i = r.intEnd; i < r.tokens.size() && r.tokens[i].type != NumToken::Exponent; ++i)
    if (r.tokens[i].type == NumToken::Digit) ++r.fracPlaces;
  return r;
}

std::string grouped(const std::string& digits, char sep) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // Separators go where the number of digits still to come is a multiple of three. For "1234567"
    // that is after the first digit, with six left, and after the fourth, with three left.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(sep);
    out.push_back(digits[i]);
  }
  return out;
}

// One number section; sign: whether a "-" goes in front of a negative value.
std::string formatNumberSection(Digits x, std::string_view section, bool sign, const LocaleSettings& loc) {
  const NumPattern p = parseNumber(section);
  // Scaling just moves the point and loses no digits. 0.256 with "0%" goes from point 0 to 2 and
  // rounds to 26; 1234567 with "0,," goes from 7 to 1 and rounds to 1. It must precede the
  // rounding, which counts places of the scaled value.
  x.point += (p.percent ? 2 : 0) - 3 * p.scale;
  int exponent = 0;
  if (p.scientific) {
    if (!x.zero()) {
      // Puts as many digits before the point as the pattern has integer places. 12345 with
      // "0.00E+00" has point 5, so the exponent is 4 and the digits round to 1.23. Zero has no
      // leading digit to line up and keeps exponent 0.
      exponent = x.point - p.intPlaces;
      x.point = p.intPlaces;
      x.round(p.fracPlaces);
      // A carry leaves a single 1 as the only digit, so moving the point back and raising the
      // exponent is enough; no second rounding is needed. 9.995 ends as 1.00 with exponent 1.
      if (x.point > p.intPlaces) {  // 9.995 became 10.00
        x.point -= 1;
        exponent += 1;
      }
    }
  } else {
    x.round(p.fracPlaces);
  }

  std::string ints = x.integerPart();
  // Padding comes before grouping so that the added zeros are grouped as well: 12 with "0,000"
  // becomes "0012" and then "0,012".
  if (static_cast<int>(ints.size()) < p.minInt) ints.insert(0, static_cast<size_t>(p.minInt) - ints.size(), '0');
  if (p.group) ints = grouped(ints, loc.thousandSeparator);
  const int extra = static_cast<int>(ints.size()) - p.intPlaces;

  std::string out;
  int place = 0;
  for (size_t i = 0; i < p.intEnd; ++i) {
    const NumToken& t = p.tokens[i];
    switch (t.type) {
      case NumToken::Digit:
        // With grouping the complete text, separators included, goes to the first placeholder, and
        // later ones are merely counted. The offset extra is not used here, since it would count
        // the separators as digits.
        if (p.group) {
          if (place == 0) out += ints;
        } else if (place == 0 && extra > 0) {
          out.append(ints, 0, static_cast<size_t>(extra) + 1);
        } else if (place + extra >= 0) {
          out.push_back(ints[static_cast<size_t>(place + extra)]);
        }
        ++place;
        break;
      case NumToken::Comma: break;
      default: out += t.text; break;
    }
  }
  if (p.intPlaces == 0) out += ints;  // ".00" still shows the integer digits

  // A # shows its digit up to the last non-zero one, zeros in between included: 1.05 with "0.##"
  // gives "1.05". A 0 shows its digit regardless. The point itself is written even when no digit
  // follows, so 1 with "0.##" gives "1.".
  int lastSignificant = -1;
  for (int i = 0; i < p.fracPlaces; ++i)
    if (x.fractionDigit(i) != '0') lastSignificant = i;
  int fracIndex = 0;
  for (size_t i = p.intEnd; i < p.tokens.size(); ++i) {
    const NumToken& t = p.tokens[i];
    switch (t.type) {
      case NumToken::Point: out.push_back(loc.decimalSeparator); break;
      case NumToken::Digit:
        if (t.text == "0" || fracIndex <= lastSignificant) out.push_back(x.fractionDigit(fracIndex));
        ++fracIndex;
        break;
      case NumToken::Comma: break;
      case NumToken::Exponent: {
        out += t.text;
        if (exponent < 0) out.push_back('-');
        else if (t.sign == '+') out.push_back('+');
        std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
        if (static_cast<int>(e.size()) < t.expMin) e.insert(0, static_cast<size_t>(t.expMin) - e.size(), '0');
        out += e;
        break;
      }
      default: out += t.text; break;
    }
  }
  // Tested after rounding, so -0.001 with "0.00" shows no minus. The sign goes before any leading
  // literal: -5 with "$0" gives "-$5".
  if (sign && x.negative && !x.zero()) out.insert(0, 1, '-');
  return out;
}

// The section is chosen by the value before rounding, so -0.001 uses the negative section although
// it may show as zero there. Missing or empty sections fall back to the first, which adds the
// minus itself: -5 with "0.00;;" gives "-5.00".
std::string formatNumber(const Digits& value, std::string_view pattern, const LocaleSettings& loc) {
  const auto secs = sections(pattern);
  if (value.zero() && secs.size() >= 3 && !secs[2].empty()) return formatNumberSection(Digits{}, secs[2], false, loc);
  if (value.negative && secs.size() >= 2 && !secs[1].empty()) {
    Digits magnitude = value;
    magnitude.negative = false;
    return formatNumberSection(magnitude, secs[1], false, loc);
  }
  return formatNumberSection(value, secs[0], true, loc);
}

// ---- dates -----------------------------------------------------------------------------------

// A pattern of the locale settings (shortDate, longTime): d dd M MM yy yyyy h hh H HH m mm s ss t tt.
std::string localePattern(std::string_view pat, const datetime::Parts& t, const LocaleSettings& loc) {
  std::string out;
  for (size_t i = 0; i < pat.size();) {
    const char c = pat[i];
    size_t n = 1;
    while (i + n < pat.size() && pat[i + n] == c) ++n;
    // Upper and lower case differ here, M being months and m minutes, whereas parseDate ignores
    // case and finds minutes by context. The two pattern languages must not be passed to each
    // other's functions.
    switch (c) {
      case 'd': out += n >= 2 ? twoDigits(t.day) : std::to_string(t.day); break;
      case 'M': out += n >= 2 ? twoDigits(t.month) : std::to_string(t.month); break;
      case 'y': {
        char buf[16];
        if (n >= 3) std::snprintf(buf, sizeof buf, "%04d", t.year);
        else std::snprintf(buf, sizeof buf, "%02d", t.year % 100);
        out += buf;
        break;
      }
      case 'H': out += n >= 2 ? twoDigits(t.hour) : std::to_string(t.hour); break;
      case 'h': {
        const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        out += n >= 2 ? twoDigits(h12) : std::to_string(h12);
        break;
      }
      case 'm': out += n >= 2 ? twoDigits(t.minute) : std::to_string(t.minute); break;
      case 's': out += n >= 2 ? twoDigits(t.second) : std::to_string(t.second); break;
      case 't': {
        const std::string& s = t.hour < 12 ? loc.am : loc.pm;
        out += n >= 2 ? s : s.substr(0, 1);
        break;
      }
      default: out.append(n, c); break;
    }
    i += n;
  }
  // A time pattern with an empty AM/PM designator leaves a trailing blank behind.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct DateToken {
  enum Type { Literal, Day, Weekday, Month, Minute, Quarter, Year, Hour, Second, LongTime, General, AmPm, DateSep, TimeSep } type;
  int count = 0;     // run length
  std::string text;  // literal; AM/PM style
};

std::vector<DateToken> parseDate(std::string_view p) {
  std::vector<DateToken> out;
  auto startsNoCase = [&](size_t i, std::string_view w) {
    // The length check keeps a marker from matching a shorter remainder at the end of the pattern.
    return p.size() - i >= w.size() && equalsNoCase(p.substr(i, w.size()), w);
  };
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '"') {
      const size_t end = p.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? p.size() : end;
      out.push_back({DateToken::Literal, 0, std::string(p.substr(i + 1, stop - i - 1))});
      i = stop + 1;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < p.size()) out.push_back({DateToken::Literal, 0, std::string(1, p[i + 1])});
      i += 2;
      continue;
    }
    // The AM/PM markers are tried before the letter runs, because the m in them would otherwise be
    // read as a month. The first two keep the spelling of the pattern. The third is stored as
    // "AMPM" whatever its case, since formatDateTokens recognises it by that text.
    if (startsNoCase(i, "am/pm")) {
      out.push_back({DateToken::AmPm, 0, std::string(p.substr(i, 5))});
      i += 5;
      continue;
    }
    if (startsNoCase(i, "a/p")) {
      out.push_back({DateToken::AmPm, 0, std::string(p.substr(i, 3))});
      i += 3;
      continue;
    }
    if (startsNoCase(i, "ampm")) {
      out.push_back({DateToken::AmPm, 0, "AMPM"});
      i += 4;
      continue;
    }
    const char l = static_cast<char>(lowerChar(static_cast<unsigned char>(c)));
    size_t n = 1;
    while (i + n < p.size() && lowerChar(static_cast<unsigned char>(p[i + n])) == static_cast<unsigned char>(l)) ++n;
    const int count = static_cast<int>(n);
    switch (l) {
      case 'd': out.push_back({DateToken::Day, count, {}}); break;
      case 'w': out.push_back({DateToken::Weekday, count, {}}); break;
      case 'm': out.push_back({DateToken::Month, count, {}}); break;
      case 'n': out.push_back({DateToken::Minute, count, {}}); break;
      case 'q':
        // Quarter and General have no longer forms, so each letter becomes a token of its own and
        // "qq" writes the quarter twice.
        for (size_t k = 0; k < n; ++k) out.push_back({DateToken::Quarter, 1, {}});
        break;
      case 'y': out.push_back({DateToken::Year, count, {}}); break;
      case 'h': out.push_back({DateToken::Hour, count, {}}); break;
      case 's': out.push_back({DateToken::Second, count, {}}); break;
      case 'c':
        for (size_t k = 0; k < n; ++k) out.push_back({DateToken::General, 1, {}});
        break;
      case 't':
        // Five t make the long time, and n is cut to 5 so that the loop reads the remaining ones
        // afresh: seven t give the long time and a literal "tt". Shorter runs are plain text.
        if (n >= 5) {
          out.push_back({DateToken::LongTime, 5, {}});
          n = 5;
        } else {
          out.push_back({DateToken::Literal, 0, std::string(p.substr(i, n))});
        }
        break;
      case ':': out.push_back({DateToken::TimeSep, 0, {}}); n = 1; break;
      case '/': out.push_back({DateToken::DateSep, 0, {}}); n = 1; break;
      default: out.push_back({DateToken::Literal, 0, std::string(p.substr(i, n))}); break;
    }
    i += n;
  }
  // m and mm are minutes after an hour or before seconds.
  for (size_t i = 0; i < out.size(); ++i) {
    // Looks at the nearest field on each side, skipping literals and separators. In "hh:mm" the
    // hour before makes it minutes; in "dd/mm hh" the day before and the hour after leave it a
    // month. An AM/PM marker is a field too, so in "hh AMPM mm" it hides the hour. Longer runs are
    // month names and stay as they are.
    if (out[i].type != DateToken::Month || out[i].count > 2) continue;
    auto isField = [](const DateToken& t) {
      return t.type != DateToken::Literal && t.type != DateToken::DateSep && t.type != DateToken::TimeSep;
    };
    bool minute = false;
    for (size_t j = i; j-- > 0;)
      if (isField(out[j])) {
        minute = out[j].type == DateToken::Hour;
        break;
      }
    for (size_t j = i + 1; !minute && j < out.size(); ++j)
      if (isField(out[j])) {
        minute = out[j].type == DateToken::Second;
        break;
      }
    if (minute) out[i].type = DateToken::Minute;
  }
  return out;
}

// The day number of a calendar date, or 0 when fromParts refuses it. Differences between two
// results count days, which the day of the year and weekOfYear are built on.
double daySerial(int year, int month, int day) {
  datetime::Parts p;
  p.year = year;
  p.month = month;
  p.day = day;
  auto d = datetime::fromParts(p);
  return d ? d->serial : 0;
}

// Declared ahead because formatDateTokens calls it for the long date, while it calls
// formatDateTokens in turn.
std::string formatDate(Date date, std::string_view pattern, FirstDayOfWeek firstDay, FirstWeekOfYear firstWeek,
                       const LocaleSettings& loc);

std::string formatDateTokens(Date date, const std::vector<DateToken>& tokens, FirstDayOfWeek firstDay,
                             FirstWeekOfYear firstWeek, const LocaleSettings& loc) {
  const datetime::Parts t = datetime::toParts(date);
  const Names& names = namesFor(loc);
  const int weekday = datetime::weekday(date);  // 1 = Sunday
  bool twelveHour = false;
  // Collected before any output, because one AM/PM marker anywhere switches the hours to twelve,
  // including those written before it.
  for (const DateToken& k : tokens) twelveHour |= k.type == DateToken::AmPm;
  std::string out;
  char buf[16];
  for (const DateToken& k : tokens) {
    switch (k.type) {
      case DateToken::Literal: out += k.text; break;
      case DateToken::DateSep: out.push_back(dateSeparator(loc)); break;
      case DateToken::TimeSep: out.push_back(':'); break;
      case DateToken::Day:
        // One or two d give the day number, three or four the weekday's name, five the locale's
        // short date, and longer runs the long date.
        if (k.count == 1) out += std::to_string(t.day);
        else if (k.count == 2) out += twoDigits(t.day);
        else if (k.count == 3) out += names.shortDays[weekday - 1];
        else if (k.count == 4) out += names.days[weekday - 1];
        else if (k.count == 5) out += localePattern(loc.shortDate, t, loc);
        else out += formatDate(date, longDatePattern(loc), firstDay, firstWeek, loc);
        break;
      case DateToken::Weekday:
        if (k.count == 1) {
          // Counts from the chosen first day. With Monday (2) first, Wednesday (4) gives (4 - 2 +
          // 7) % 7 + 1 = 3. The added 7 keeps Sunday (1) from going negative, and it becomes 7.
          out += std::to_string((weekday - static_cast<int>(resolve(firstDay, loc)) + 7) % 7 + 1);
        } else {
          out += std::to_string(weekOfYear(date, firstDay, firstWeek, loc));
        }
        break;
      case DateToken::Month:
        if (k.count == 1) out += std::to_string(t.month);
        else if (k.count == 2) out += twoDigits(t.month);
        else if (k.count == 3) out += names.shortMonths[t.month - 1];
        else out += names.months[t.month - 1];
        break;
      case DateToken::Minute: out += k.count >= 2 ? twoDigits(t.minute) : std::to_string(t.minute); break;
      case DateToken::Second: out += k.count >= 2 ? twoDigits(t.second) : std::to_string(t.second); break;
      case DateToken::Quarter: out += std::to_string((t.month - 1) / 3 + 1); break;
      case DateToken::Year:
        // A single y is the day of the year: 1 February lies 31 days after 1 January and gives 32.
        // Two or three y give the year's last two digits, more give four digits.
        if (k.count == 1) {
          out += std::to_string(static_cast<int>(daySerial(t.year, t.month, t.day) - daySerial(t.year, 1, 1)) + 1);
        } else if (k.count <= 3) {
          out += twoDigits(t.year % 100);
        } else {
          std::snprintf(buf, sizeof buf, "%04d", t.year);
          out += buf;
        }
        break;
      case DateToken::Hour: {
        // Hours 0 and 12 both show as 12 on the twelve-hour clock, and 13 as 1.
        const int h = twelveHour ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
        out += k.count >= 2 ? twoDigits(h) : std::to_string(h);
        break;
      }
      case DateToken::LongTime: out += localePattern(loc.longTime, t, loc); break;
      case DateToken::General: out += datetime::format(date, loc); break;
      case DateToken::AmPm: {
        const bool am = t.hour < 12;
        if (k.text == "AMPM") {
          out += am ? loc.am : loc.pm;
        } else if (k.text.size() == 5) {  // AM/PM in the pattern's case
          out += std::islower(static_cast<unsigned char>(k.text[0])) ? (am ? "am" : "pm") : (am ? "AM" : "PM");
        } else {
          // Picks the letter before or after the slash, so each keeps the case it has in the
          // pattern.
          out += am ? k.text.substr(0, 1) : k.text.substr(2, 1);
        }
        break;
      }
    }
  }
  return out;
}

std::string formatDate(Date date, std::string_view pattern, FirstDayOfWeek firstDay, FirstWeekOfYear firstWeek,
                       const LocaleSettings& loc) {
  // Date patterns use their first section; anything after an unquoted semicolon has no effect.
  return formatDateTokens(date, parseDate(sections(pattern)[0]), firstDay, firstWeek, loc);
}

// The date a value stands for in a date pattern; nothing when it is none.
std::optional<Date> dateOf(const Variant& v, const LocaleSettings& loc) {
  double serial = 0;
  switch (v.type()) {
    case VarType::Date: return v.toDate();
    case VarType::Empty: return Date{0};
    case VarType::String: {
      // Text is tried as a date first and as a plain number second, so a serial number given as
      // text works as well.
      if (auto d = datetime::parse(v.stringRef(), loc)) return d;
      auto n = numtext::parse(v.stringRef(), loc);
      if (!n) return std::nullopt;
      serial = *n;
      break;
    }
    case VarType::Integer: case VarType::Long: case VarType::Byte: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Decimal: case VarType::Boolean:
      serial = v.toDouble();
      break;
    default: return std::nullopt;
  }
  // Numbers outside the date range raise Overflow and do not fall back to the value's text, unlike
  // text that is neither date nor number.
  if (!datetime::isValidSerial(serial)) raise(err::Overflow);
  return Date{serial};
}

// ---- texts -----------------------------------------------------------------------------------

std::string formatText(std::string text, std::string_view pattern) {
  const auto secs = sections(pattern);
  std::string_view p = secs[0];
  if (text.empty() && secs.size() >= 2 && !secs[1].empty()) p = secs[1];
  bool leftToRight = false;
  int places = 0;
  // This pass has to finish before any output, since a ! at the end still changes how the first
  // placeholder is filled, and right alignment needs the number of placeholders. If both < and >
  // occur, the later one decides the case.
  for (char c : p) {
    if (c == '!') leftToRight = true;
    if (c == '@' || c == '&') ++places;
    if (c == '<') text = lower(text);
    if (c == '>') text = upper(text);
  }
  std::string out;
  const int len = static_cast<int>(text.size());
  int place = 0;
  bool quoted = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) {
      out.push_back(c);
      continue;
    }
    if (c == '\\') {
      if (i + 1 < p.size()) out.push_back(p[++i]);
      continue;
    }
    if (c == '<' || c == '>' || c == '!') continue;
    if (c != '@' && c != '&') {
      out.push_back(c);
      continue;
    }
    // Filled from the left, "ab" in "!@@@" gives "ab" and a blank. Text that is too long goes in
    // full at the last placeholder: "abcd" in "!@@" writes "a", then "b" followed by "cd".
    if (leftToRight) {
      if (place < len) out.push_back(text[static_cast<size_t>(place)]);
      else if (c == '@') out.push_back(' ');
      if (place == places - 1 && len > places) out.append(text, static_cast<size_t>(places), std::string::npos);
    } else {
      // Filled from the right, "ab" in "@@@" has idx -1, 0, 1 and gives a blank and "ab"; with &
      // the blank is left out. Surplus text goes to the first placeholder: "abcd" in "@@" writes
      // "abc", then "d".
      const int idx = place - (places - len);
      if (place == 0 && len > places) out.append(text, 0, static_cast<size_t>(len - places) + 1);
      else if (idx >= 0) out.push_back(text[static_cast<size_t>(idx)]);
      else if (c == '@') out.push_back(' ');
    }
    ++place;
  }
  // Without placeholders the whole text follows the literals, which lets a lone ">" work as a
  // plain upper-case format.
  if (places == 0) out += text;
  return out;
}

// ---- named formats ---------------------------------------------------------------------------

std::optional<std::string> namedFormat(const Variant& v, std::string_view name, FirstDayOfWeek fd,
                                       FirstWeekOfYear fw, const LocaleSettings& loc) {
  // The three helpers turn the value into digits or a date and show its own text when that fails.
  // Returning nothing is reserved for an unknown name and tells format to read the string as a
  // pattern.
  auto number = [&](std::string_view pattern) -> std::string {
    auto d = digitsOf(v, loc);
    return d ? formatNumber(*d, pattern, loc) : v.toString();
  };
  auto date = [&](std::string_view pattern) -> std::string {
    auto d = dateOf(v, loc);
    return d ? formatDate(*d, pattern, fd, fw, loc) : v.toString();
  };
  auto words = [&](const char* yes, const char* no) -> std::string {
    auto d = digitsOf(v, loc);
    // Anything other than zero counts as yes, negative numbers included; text is judged by the
    // number it holds.
    return d ? std::string(d->zero() ? no : yes) : v.toString();
  };
  if (equalsNoCase(name, "General Number")) {
    auto d = digitsOf(v, loc);
    // Text is parsed a second time here, and the result may be dereferenced unchecked because
    // digitsOf has already parsed the same text successfully.
    return d ? numtext::formatDouble(v.isString() ? *numtext::parse(v.stringRef(), loc) : v.toDouble(), loc)
             : v.toString();
  }
  if (equalsNoCase(name, "Currency")) return number(currencyPattern(loc));
  if (equalsNoCase(name, "Fixed")) return number("0.00");
  if (equalsNoCase(name, "Standard")) return number("#,##0.00");
  if (equalsNoCase(name, "Percent")) return number("0.00%");
  if (equalsNoCase(name, "Scientific")) return number("0.00E+00");
  if (equalsNoCase(name, "Yes/No")) return words("Yes", "No");
  if (equalsNoCase(name, "True/False")) return words("True", "False");
  if (equalsNoCase(name, "On/Off")) return words("On", "Off");
  if (equalsNoCase(name, "General Date")) {
    auto d = dateOf(v, loc);
    return d ? datetime::format(*d, loc) : v.toString();
  }
  if (equalsNoCase(name, "Long Date")) return date(longDatePattern(loc));
  if (equalsNoCase(name, "Medium Date")) return date("dd-mmm-yy");
  if (equalsNoCase(name, "Short Date")) return date("ddddd");
  if (equalsNoCase(name, "Long Time")) return date("ttttt");
  if (equalsNoCase(name, "Medium Time")) return date("hh:nn AMPM");
  if (equalsNoCase(name, "Short Time")) return date("hh:nn");
  return std::nullopt;
}

}  // namespace

// Finds the day on which week one starts and counts whole weeks from there. With Monday first and
// the four-day rule, 1 January 2021 is a Friday with offset 4, so week one starts on 4 January.
// The day lies before it and is counted from 30 December 2019, the start for 2020: 368 days / 7
// gives 52, plus 1 is week 53.
int weekOfYear(Date d, FirstDayOfWeek firstDay, FirstWeekOfYear firstWeek, const LocaleSettings& loc) {
  const int fd = static_cast<int>(resolve(firstDay, loc));
  const FirstWeekOfYear fw = resolve(firstWeek, loc);
  const datetime::Parts t = datetime::toParts(d);
  const double day = daySerial(t.year, t.month, t.day);
  auto weekOneStart = [&](int year) {
    const double jan1 = daySerial(year, 1, 1);
    const int offset = (datetime::weekday(Date{jan1}) - fd + 7) % 7;  // days from the week's start to 1 January
    const double start = jan1 - offset;
    switch (fw) {
      // 7 - offset is how many days of the week holding 1 January fall into the new year. With
      // fewer than four, week one is the following week.
      case FirstWeekOfYear::FirstFourDays: return 7 - offset >= 4 ? start : start + 7;
      case FirstWeekOfYear::FirstFullWeek: return offset == 0 ? start : start + 7;
      default: return start;
    }
  };
  double start = weekOneStart(t.year);
  // A day before week one belongs to the last week of the previous year. With the Jan1 rule this
  // cannot happen, as the start is then 1 January or earlier. For years up to 100 no earlier year
  // is consulted.
  if (day < start) {
    if (t.year <= 100) return 1;
    start = weekOneStart(t.year - 1);
  }
  return static_cast<int>((day - start) / 7) + 1;
}

std::string format(const Variant& value, std::string_view pattern, FirstDayOfWeek firstDay,
                   FirstWeekOfYear firstWeek, const LocaleSettings& loc) {
  Variant v = value.value();
  if (v.isArray()) raise(err::TypeMismatch);
  if (v.isObject()) {
    // An object shows its default value; one without it has no text form.
    try {
      // Whatever error the object raises while giving its default value reaches the caller as
      // TypeMismatch. The default is taken one level deep: if it is itself an object or array, the
      // check below refuses it.
      v = dispatch::defaultValue(v.toObject()).value();
    } catch (const Error&) {
      raise(err::TypeMismatch);
    }
    if (v.isObject() || v.isArray()) raise(err::TypeMismatch);
  }
  // Null is settled before the empty and the named patterns, so it raises there too. Its one way
  // to a text is the fourth section of a number pattern: 0;0;0;"none" gives none.
  if (v.isNull()) {
    const auto secs = sections(pattern);
    if (!pattern.empty() && classify(pattern) == PatternKind::Number && secs.size() >= 4)
      return formatNumberSection(Digits{}, secs[3], false, loc);
    raise(err::InvalidNull);
  }
  if (pattern.empty()) return v.isEmpty() ? std::string() : v.toString();
  // Names must be tried before classify, which would see date letters in a word such as "Currency"
  // and take it for a date pattern.
  if (auto named = namedFormat(v, pattern, firstDay, firstWeek, loc)) return *named;
  switch (classify(pattern)) {
    case PatternKind::Number: {
      auto d = digitsOf(v, loc);
      return d ? formatNumber(*d, pattern, loc) : v.toString();
    }
    case PatternKind::Date: {
      auto d = dateOf(v, loc);
      return d ? formatDate(*d, pattern, firstDay, firstWeek, loc) : v.toString();
    }
    case PatternKind::Text: return formatText(v.isEmpty() ? std::string() : v.toString(), pattern);
  }
  return v.toString();
}

std::string_view weekdayName(int weekday, bool abbreviated, const LocaleSettings& loc) {
  // The range is checked before the number is used as an index. 1 is Sunday here whatever day the
  // locale starts its week with.
  if (weekday < 1 || weekday > 7) raise(err::InvalidCall);
  const Names& names = namesFor(loc);
  return abbreviated ? names.shortDays[weekday - 1] : names.days[weekday - 1];
}

std::string_view monthName(int month, bool abbreviated, const LocaleSettings& loc) {
  if (month < 1 || month > 12) raise(err::InvalidCall);
  const Names& names = namesFor(loc);
  return abbreviated ? names.shortMonths[month - 1] : names.months[month - 1];
}

}  // namespace zrv
