#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zrv::numtext {
namespace {

__extension__ typedef unsigned __int128 u128;

// Largest 96-bit value: hi holds its upper 32 bits and lo the lower 64.
constexpr u128 kMaxMantissa = (static_cast<u128>(1) << 96) - 1;

u128 mantissa(const Decimal& d) { return (static_cast<u128>(d.hi) << 64) | d.lo; }

Decimal makeDecimal(u128 m, uint8_t scale, bool negative) {
  Decimal d;
  d.lo = static_cast<uint64_t>(m);
  d.hi = static_cast<uint32_t>(m >> 64);
  d.scale = scale;
  // A zero mantissa never carries a sign, so "-0" reads as plain zero.
  d.negative = negative && m != 0;
  return d;
}

std::string localise(std::string s, const LocaleSettings& loc) {
  if (loc.decimalSeparator != '.')
    for (char& c : s)
      if (c == '.') c = loc.decimalSeparator;
  return s;
}

// "%G" writes exponents with at least two digits ("1E+20", "1E-05"), as the platform does;
// only the trailing zeros of the mantissa in exponent form need removing ("1.5000E+20").
std::string gFormat(double v, int digits) {
  // Also catches negative zero, which "%G" would write as "-0".
  if (v == 0) return "0";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  std::string s(buf);
  auto e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    if (mant.find('.') != std::string::npos) {
      while (!mant.empty() && mant.back() == '0') mant.pop_back();
      if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    s = mant + s.substr(e);
  }
  return s;
}

// The parts of a checked text; its magnitude is digits times ten to the power exponent -
// fractionDigits. With comma grouping "-1,234.50E2" gives negative, digits "123450",
// fractionDigits 2 and exponent 2, hence -123450.
struct Scanned {
  bool negative = false;
  std::string digits;  // integer and fraction digits without separators
  int fractionDigits = 0;
  int exponent = 0;
  // "&H"/"&O" texts: the bits read, how many digits gave them, and whether they left 32 bits.
  bool isRadix = false;
  bool hex = false;
  uint64_t bits = 0;
  size_t radixDigits = 0;
  bool tooWide = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Expects at least two characters starting with "&", which scan has checked before calling.
std::optional<Scanned> scanRadix(std::string_view t) {
  Scanned s;
  s.isRadix = true;
  s.hex = t[1] == 'H' || t[1] == 'h';
  for (size_t i = 2; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (s.hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (s.hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    if (!s.hex && d > 7) return std::nullopt;
    ++s.radixDigits;
    // Every digit is checked even after the value has left 32 bits: a text with a stray letter
    // at its end is no number, however long it is.
    if (s.tooWide) continue;
    // At most 0xFFFFFFFF * 16 + 15, so the 64-bit sum cannot wrap before the next test sees the
    // excess.
    s.bits = s.bits * (s.hex ? 16 : 8) + static_cast<uint64_t>(d);
    if (s.bits > 0xFFFFFFFFull) s.tooWide = true;
  }
  if (s.radixDigits == 0) return std::nullopt;
  return s;
}

// Succeeds only when the whole trimmed text is used up. The digit loop stops at the first
// character it cannot place, which must then be an exponent letter. ".5" and "5." pass, a lone "."
// does not.
std::optional<Scanned> scan(std::string_view t, char decimal, char thousands) {
  size_t b = 0, e = t.size();
  while (b < e && isBlank(t[b])) ++b;
  while (e > b && isBlank(t[e - 1])) --e;
  t = t.substr(b, e - b);
  if (t.empty()) return std::nullopt;
  if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o'))
    return scanRadix(t);
  Scanned s;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') {
    s.negative = t[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  bool inFraction = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      s.digits.push_back(c);
      anyDigit = true;
      if (inFraction) ++s.fractionDigits;
    } else if (c == decimal && !inFraction) {
      inFraction = true;
    } else if (c == thousands && !inFraction && anyDigit && thousands != decimal) {
      // Group sizes are not checked: with a comma as separator "1,2,34" reads as 1234.
      continue;
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      neg = t[i] == '-';
      ++i;
    }
    size_t start = i;
    // From 100000 on, further digits are consumed but not added, so ex stays below a million and
    // cannot overflow.
    int ex = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      if (ex < 100000) ex = ex * 10 + (t[i] - '0');
    // "1E" and "1E+" end here: an exponent letter needs a digit.
    if (i == start) return std::nullopt;
    s.exponent = neg ? -ex : ex;
  }
  if (i != t.size()) return std::nullopt;
  return s;
}

Reading radixValue(const Scanned& s, ShortRadix radix) {
  if (s.tooWide) return {Reading::Overflow, 0};
  // Hexadecimal goes by digit count, octal by value. Under Int16 "&HFFFF" is therefore -1, but
  // "&H0FFFF" has five digits and stays 65535.
  const bool shortForm = s.hex ? s.radixDigits <= 4 : s.bits <= 0xFFFF;
  double v;
  if (shortForm && radix == ShortRadix::Int16)
    v = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(s.bits)));
  else
    v = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(s.bits)));
  return {Reading::Number, v};
}

Reading toDouble(const Scanned& s, ShortRadix radix) {
  if (s.isRadix) return radixValue(s, radix);
  std::string norm = s.digits;
  // Folds the fraction into the exponent: "12.5E3" becomes "125e2". The sign is left out and
  // applied to the result.
  const int exp10 = s.exponent - s.fractionDigits;
  norm += 'e';
  norm += std::to_string(exp10);
  double v = 0;
  auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Tiny values (below 1: fewer significant digits than fraction places) underflow to zero, as
    // the platform reads them; huge ones do not fit.
    const size_t lead = s.digits.find_first_not_of('0');
    const size_t significant = lead == std::string::npos ? 0 : s.digits.size() - lead;
    if (exp10 < 0 && significant < static_cast<size_t>(-static_cast<int64_t>(exp10)))
      return {Reading::Number, s.negative ? -0.0 : 0.0};
    return {Reading::Overflow, 0};
  }
  if (res.ec != std::errc()) return {Reading::NotANumber, 0};
  return {Reading::Number, s.negative ? -v : v};
}

}  // namespace

double roundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST is half-even

std::string formatDouble(double v, const LocaleSettings& loc) { return localise(gFormat(v, 15), loc); }

std::string formatSingle(float v, const LocaleSettings& loc) {
  // Seven digits hide the binary tail that widening exposes: 0.1f gives "0.1", not
  // "0.100000001490116".
  return localise(gFormat(static_cast<double>(v), 7), loc);
}

std::string formatDoubleInvariant(double v) { return gFormat(v, 15); }

std::string formatCurrency(Currency c, const LocaleSettings& loc) {
  const bool neg = c.scaled < 0;
  // Magnitude without overflow for the smallest value.
  uint64_t mag = neg ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
  std::string s = std::to_string(mag / 10000);
  // The scaled value counts ten-thousandths. The fraction needs its leading zeros: 10500 splits
  // into 1 and 500, padded to "0500" and trimmed to "05", giving "1.05".
  uint64_t frac = mag % 10000;
  if (frac != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    s += loc.decimalSeparator;
    s += f;
  }
  return neg ? "-" + s : s;
}

std::string formatDecimal(const Decimal& d, const LocaleSettings& loc) {
  u128 m = mantissa(d);
  std::string digits;
  // Runs at least once, so a zero mantissa still yields "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  // Padding to scale + 1 digits guarantees one before the separator: mantissa 5 with scale 3
  // becomes "0005", then "0.005". Trimming stops at the separator, so integer zeros survive.
  if (d.scale > 0) {
    while (digits.size() <= d.scale) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - d.scale, loc.decimalSeparator);
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == loc.decimalSeparator) digits.pop_back();
  }
  return (d.negative && digits != "0") ? "-" + digits : digits;
}

Reading read(std::string_view text, const LocaleSettings& loc, ShortRadix radix) {
  auto s = scan(text, loc.decimalSeparator, loc.thousandSeparator);
  if (!s) return {};
  return toDouble(*s, radix);
}

std::optional<double> parse(std::string_view text, const LocaleSettings& loc, ShortRadix radix) {
  const Reading r = read(text, loc, radix);
  if (!r) return std::nullopt;
  return r.value;
}

std::optional<double> parseInvariant(std::string_view text) {
  auto s = scan(text, '.', '\0');
  if (!s) return std::nullopt;
  const Reading r = toDouble(*s, ShortRadix::Plain);
  if (!r) return std::nullopt;
  return r.value;
}

DecimalReading readDecimal(std::string_view text, const LocaleSettings& loc) {
  auto s = scan(text, loc.decimalSeparator, loc.thousandSeparator);
  if (!s) return {};
  if (s->isRadix) {
    const Reading r = radixValue(*s, ShortRadix::Plain);
    if (!r) return {r.status, {}};
    // A 32-bit integer always fits a decimal, so the dereference is valid. The call comes back
    // into readDecimal, but with a text without radix prefix, so it goes no deeper.
    return {Reading::Number, *decimalFromDouble(r.value)};
  }
  // Scale = fraction digits - exponent; fold into 0..28 by appending zeros or dropping digits.
  std::string digits = s->digits;
  // "1.5E3" starts as digits "15" with scale -2 and becomes "1500" with scale 0.
  int scale = s->fractionDigits - s->exponent;
  const size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    // Zero is settled first, so "0E50" is zero rather than an overflow for too many integer
    // digits.
    digits = "0";
    if (scale < 0) scale = 0;
  } else {
    digits.erase(0, lead);
    // More than 29 integer digits never fit the 96-bit mantissa (79228162514264337593543950335).
    if (static_cast<int64_t>(digits.size()) - scale > 29) return {Reading::Overflow, {}};
    // The check above limits the result to 29 digits, however large the exponent was.
    for (; scale < 0; ++scale) digits.push_back('0');
  }
  if (scale > 28) {
    // Keep 28 fraction digits, rounding the dropped ones half to even.
    const size_t drop = static_cast<size_t>(scale - 28);
    std::string dropped;
    if (drop >= digits.size()) {
      // Restores the zeros between the decimal separator and the first digit, so dropped[0] is
      // really the first dropped place: "1E-30" drops "01", not "1".
      dropped = std::string(drop - digits.size(), '0') + digits;
      digits = "0";
    } else {
      dropped = digits.substr(digits.size() - drop);
      digits.resize(digits.size() - drop);
    }
    scale = 28;
    // "1.5E-28" keeps "1" and drops "5": exactly half after an odd digit, so it rounds to 2E-28.
    // "5E-29" keeps "0", which is even, and becomes zero.
    const bool above = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    const bool half = dropped[0] == '5' && !above;
    const bool odd = (digits.back() - '0') % 2 == 1;
    if (above || (half && odd)) {
      int i = static_cast<int>(digits.size()) - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      // All digits were nines and are now zeros, so the carry needs a new leading digit: "99"
      // becomes "100".
      if (i < 0)
        digits.insert(digits.begin(), '1');
      else
        ++digits[static_cast<size_t>(i)];
    }
  }
  u128 m = 0;
  for (char c : digits) {
    // Testing after each digit keeps m below 2^100, well inside 128 bits.
    m = m * 10 + static_cast<u128>(c - '0');
    if (m > kMaxMantissa) return {Reading::Overflow, {}};
  }
  return {Reading::Number, makeDecimal(m, static_cast<uint8_t>(scale), s->negative)};
}

std::optional<Decimal> parseDecimal(std::string_view text, const LocaleSettings& loc) {
  const DecimalReading r = readDecimal(text, loc);
  if (!r) return std::nullopt;
  return r.value;
}

double decimalToDouble(const Decimal& d) {
  double v = static_cast<double>(mantissa(d));
  v /= std::pow(10.0, d.scale);
  return d.negative ? -v : v;
}

std::optional<Decimal> decimalFromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // Through the 15-digit text form, so 0.1 becomes exactly 0.1 rather than its binary neighbour.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15E", v);
  // The text in buf has a point whatever the user's locale; with a point as thousands separator,
  // 1.5 would lose its decimal place.
  LocaleSettings inv;
  inv.decimalSeparator = '.';
  inv.thousandSeparator = '\0';
  auto d = parseDecimal(buf, inv);
  if (!d) return std::nullopt;
  // Trim trailing zeros of the fraction so the scale is minimal.
  u128 m = mantissa(*d);
  uint8_t scale = d->scale;
  // 2.5 arrives as 2500000000000000 with scale 15 and leaves as 25 with scale 1. Stopping at scale
  // 0 keeps the zeros of 100.
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
  return makeDecimal(m, scale, d->negative);
}

}  // namespace zrv::numtext
