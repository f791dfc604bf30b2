/*
 * Reads numbers from loosely written text and writes doubles in a few fixed shapes. Reading runs
 * from read to readAt, which splits the text at exponent markers and calls itself on both sides;
 * pieces without a marker go to readPlain, which turns to readDigitsExact when plain double
 * arithmetic might not round correctly. On the writing side text builds on general, while spaced
 * and exp share decimal15 and roundDigits, called in that order. The upper-case methods only
 * forward to the static ones, and no state is kept between calls.
 */
#include "classlib/tools/cls_MathConvert.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "classlib/Library.h"
#include "classlib/tools/MathNumbers.h"
#include "platform/Locale.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MathConvert, kLibrary, ClassKind::NotCreatable, "") {
  c.method("VALUE", &cls_MathConvert::VALUE, {"pExpression"});
  c.method("TEXT", &cls_MathConvert::TEXT, {"pValue", opt("pDigits", int32_t{-1})});
  c.method("SPACED", &cls_MathConvert::SPACED, {"pValue", opt("pDigits", int32_t{2}), opt("pLen", int32_t{10})});
  c.method("EXP", &cls_MathConvert::EXP, {"pValue"});
}

double cls_MathConvert::VALUE(const std::string& pExpression) { return read(pExpression); }
std::string cls_MathConvert::TEXT(double pValue, int32_t pDigits) { return text(pValue, pDigits); }
std::string cls_MathConvert::SPACED(double pValue, int32_t pDigits, int32_t pLen) {
  return spaced(pValue, pDigits, pLen);
}
std::string cls_MathConvert::EXP(double pValue) { return exp(pValue); }

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The slow but exact way for long digit runs and large exponents: all significant digits and the
// exponent handed to the standard reader, which rounds correctly.
double readDigitsExact(std::string_view t, size_t from, size_t to, int64_t explicitExp) {
  std::string digits;
  int64_t fraction = 0;
  bool point = false;
  for (size_t i = from; i < to; ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (point) ++fraction;
      // Leading zeros are dropped, but those after the point have already been counted: "0.05"
      // leaves digits "5" and fraction 2, hence 5e-2.
      if (digits.empty() && c == '0') continue;
      digits.push_back(c);
    } else if (c == '.' || c == ',') {
      point = true;
    }
  }
  if (digits.empty()) return 0;
  int64_t e = explicitExp - fraction;
  e = std::clamp<int64_t>(e, -4000000, 4000000);
  // The value is 0.ddd times 10^order, so "123" has order 3. Doubles end near 1.8E308 and
  // 4.9E-324, well inside the limits of 400, so the two early returns cannot cut off a
  // representable number.
  const int64_t order = static_cast<int64_t>(digits.size()) + e;
  if (order > 400) return std::numeric_limits<double>::infinity();
  if (order < -400) return 0;
  digits.push_back('e');
  char eb[24];
  auto er = std::to_chars(eb, eb + sizeof eb, e);
  digits.append(eb, er.ptr);
  double v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // On this error from_chars leaves v untouched, so the sign of order has to tell overflow from
  // underflow.
  if (r.ec == std::errc::result_out_of_range) return order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return v;
}

}  // namespace

double cls_MathConvert::readPlain(std::string_view t) {
  const size_t n = t.size();
  size_t i = 0;
  auto skip = [&] {
    while (i < n && isBlank(t[i])) ++i;
  };
  skip();
  if (i >= n) return 0;
  if (t[i] == '&') {
    ++i;
    skip();
    if (i >= n) return 0;
    const char kind = up(t[i]);
    if (kind != 'H' && kind != 'O') return 0;
    const bool hex = kind == 'H';
    ++i;
    uint64_t v = 0;
    size_t count = 0;
    for (;;) {
      // Blanks may stand between the digits too: "&H F F" reads as 255.
      skip();
      if (i >= n) break;
      const char c = up(t[i]);
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (hex && c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        break;
      if (!hex && d > 7) break;
      const uint64_t next = v * (hex ? 16 : 8) + static_cast<uint64_t>(d);
      if (next > 0xFFFFFFFFull) break;  // a digit that would leave 32 bits ends the number
      v = next;
      ++count;
      ++i;
    }
    if (count == 0) return 0;
    // Short forms are 16-bit values, longer ones 32-bit, both two's complement (as "&HFFFF" is -1).
    const bool shortForm = hex ? count <= 4 : v <= 0xFFFF;
    if (shortForm) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') {
    negative = t[i] == '-';
    ++i;
  }
  // The digit range is remembered so that readDigitsExact can go over the same characters again
  // when mant alone is not enough.
  const size_t digitsFrom = i;
  uint64_t mant = 0;
  int stored = 0;
  int64_t shift = 0;  // power of ten applied to mant
  bool lost = false;  // a non-zero digit did not fit into mant
  bool point = false;
  bool any = false;
  for (;;) {
    skip();
    if (i >= n) break;
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      any = true;
      // Leading zeros do not use up the 19 places, yet after the point they still count for the
      // scale: "0.05" ends with mant 5 and shift -2.
      if (mant == 0 && c == '0') {
        if (point) --shift;
      } else if (stored < 19) {
        mant = mant * 10 + static_cast<uint64_t>(c - '0');
        ++stored;
        if (point) --shift;
      } else {
        // A dropped digit of the integer part still makes the number ten times larger. One behind
        // the point changes nothing but its precision, which lost records unless the digit is 0.
        if (!point) ++shift;
        if (c != '0') lost = true;
      }
    } else if ((c == '.' || c == ',') && !point) {
      // Only the first separator counts; a second one ends the number, so "1.234,56" reads as
      // 1.234.
      point = true;
    } else {
      break;
    }
    ++i;
  }
  const size_t digitsTo = i;
  if (!any) return 0;
  int64_t explicitExp = 0;
  if (i < n) {
    const char c = up(t[i]);
    if (c == 'E' || c == 'D') {
      // The exponent is scanned with its own index and taken only if a digit turns up, so "5E" is
      // still 5.
      size_t j = i + 1;
      while (j < n && isBlank(t[j])) ++j;
      bool eneg = false;
      if (j < n && (t[j] == '+' || t[j] == '-')) {
        eneg = t[j] == '-';
        ++j;
      }
      bool edigit = false;
      int64_t e = 0;
      for (; j < n; ++j) {
        if (isBlank(t[j])) continue;
        if (t[j] < '0' || t[j] > '9') break;
        edigit = true;
        // The cap keeps e below 10^9 however many digits follow, so it cannot overflow; such
        // exponents are far out of range anyway.
        if (e < 100000000) e = e * 10 + (t[j] - '0');
      }
      if (edigit) explicitExp = eneg ? -e : e;
    }
  }
  double v;
  const int64_t e = shift + explicitExp;
  if (mant == 0) {
    // Integers up to 2^53 and powers of ten up to 10^22 are exact as doubles. "12.5" gives mant
    // 125 and e -1, hence 125 / 10; dividing matters because 0.1 itself is not exact.
    v = 0;
  } else if (!lost && mant <= (uint64_t{1} << 53) && e >= -22 && e <= 22) {
    // Both factors are exact doubles: one correctly rounded operation.
    const double m = static_cast<double>(mant);
    v = e >= 0 ? m * math::exactPow10(static_cast<int>(e)) : m / math::exactPow10(static_cast<int>(-e));
  } else {
    v = readDigitsExact(t, digitsFrom, digitsTo, explicitExp);
  }
  return negative ? -v : v;
}

namespace {

// The four exponent markers, in the order in which their kinds win.
struct Markers {
  size_t ep = std::string_view::npos, ePlus = std::string_view::npos, em = std::string_view::npos,
         eMinus = std::string_view::npos;
};

Markers findMarkers(std::string_view t) {
  Markers m;
  const char* p = t.data();
  const size_t n = t.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // Setting bit 0x20 folds "E" onto "e", so either case is found.
    if ((p[i] | 0x20) != 'e') continue;
    const char c = p[i + 1];
    if ((c | 0x20) == 'p') {
      m.ep = i;
      return m;  // "EP" wins wherever it stands
    }
    if (c == '+') {
      // Of each kind only the first place is kept, so a text is split at its leftmost marker of
      // the winning kind.
      if (m.ePlus == std::string_view::npos) m.ePlus = i;
    } else if ((c | 0x20) == 'm') {
      if (m.em == std::string_view::npos) m.em = i;
    } else if (c == '-') {
      if (m.eMinus == std::string_view::npos) m.eMinus = i;
    }
  }
  return m;
}

double readAt(std::string_view t, int depth, bool& tooDeep) {
  // The depth bound keeps a text full of markers from exhausting the stack. The flag is shared by
  // all levels, so one branch that goes too deep makes the whole text 0.
  if (depth > cls_MathConvert::kMaxDepth) {
    tooDeep = true;
    return 0;
  }
  // Most texts hold no "E" at all.
  if (std::memchr(t.data(), 'E', t.size()) == nullptr && std::memchr(t.data(), 'e', t.size()) == nullptr)
    return cls_MathConvert::readPlain(t);
  const Markers m = findMarkers(t);
  size_t at;
  double sign;
  // The kind decides before the position: "1E-2E+3" splits at "E+" into mantissa "1E-2" and
  // exponent "3", and the mantissa is split again one level down.
  if (m.ep != std::string_view::npos) {
    at = m.ep, sign = 1;
  } else if (m.ePlus != std::string_view::npos) {
    at = m.ePlus, sign = 1;
  } else if (m.em != std::string_view::npos) {
    at = m.em, sign = -1;
  } else if (m.eMinus != std::string_view::npos) {
    at = m.eMinus, sign = -1;
  } else {
    return cls_MathConvert::readPlain(t);
  }
  // A marker is two characters long, and findMarkers reports only places with both present, so at
  // + 2 is at most the size and substr cannot throw. For "1.5E-3" this reads "3", and sign turns
  // it into -3.
  const double exponent = readAt(t.substr(at + 2), depth + 1, tooDeep);
  const double mantissa = readAt(t.substr(0, at), depth + 1, tooDeep);
  if (tooDeep) return 0;
  return math::scale10(mantissa, sign * exponent);
}

}  // namespace

double cls_MathConvert::read(std::string_view text) {
  bool tooDeep = false;
  const double v = readAt(text, 0, tooDeep);
  // The test for 0 also catches negative zero, which "-0" would otherwise give.
  if (tooDeep || v == 0 || std::isnan(v)) return 0;
  return v;
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string cls_MathConvert::general(double v) {
  char buf[40];
  const size_t len = math::general15(v, buf);
  return std::string(buf, len);
}

std::string cls_MathConvert::text(double value, int32_t digits) try {
  if (digits < -1) raise(err::InvalidCall);
  // Checked before any work, so that an oversized request fails without building a long string
  // first.
  if (digits > 0 && static_cast<size_t>(digits) > kMaxText) raise(err::OutOfMemory);
  double v = value;
  if (digits >= 0 && std::isfinite(v)) {
    if (digits == 0) {
      v = std::nearbyint(v);
    } else if (digits <= 308) {
      // Scaling makes the wanted decimals whole: 1.125 with two digits becomes 112.5, then 112 and
      // 1.12. From 2^52 on a double has no fraction left, so larger products skip the rounding and
      // keep the value as it is.
      const double s = std::pow(10.0, digits);
      const double x = v * s;
      if (std::isfinite(x) && std::fabs(x) < 4503599627370496.0) v = std::nearbyint(x) / s;
    }
  }
  std::string s = general(v);
  for (char& c : s)
    if (c == '.') c = ',';
  if (digits > 0) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) {
      s.push_back(',');
      s.append(static_cast<size_t>(digits), '0');
    } else {
      // For "1,5" and three digits have is 1, so two zeros follow and the text becomes "1,500".
      const size_t have = s.size() - comma - 1;
      if (have < static_cast<size_t>(digits)) s.append(static_cast<size_t>(digits) - have, '0');
    }
  }
  return s;
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

namespace {

// A finite value as 15 significant digits d0.d1...d14 times 10^exp10 (the precision the
// platform's formatting works with), then rounded half away from zero to `keep` digits.
struct Decimal15 {
  bool negative = false;
  std::string digits;  // significant digits, no point
  int exp10 = 0;       // exponent of the first digit
};

Decimal15 decimal15(double v) {
  Decimal15 d;
  d.negative = std::signbit(v) && v != 0;
  // Zero is the single digit "0". A non-zero value gets 15 digits here, so callers can recognise
  // zero by comparing the text.
  if (v == 0) {
    d.digits = "0";
    return d;
  }
  char buf[40];
  // 1234.5 gives digits "123450000000000" and exp10 3. Going through 15 digits also hides binary
  // noise: 2.675 is stored slightly too low, but arrives as 2.67500000000000 and so rounds to
  // 2.68.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') d.digits.push_back(*p);
  int e = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  d.exp10 = e;
  return d;
}

// Keeps the first `keep` digits (keep may be 0 or negative), rounding half away from zero; a
// carry adds a digit in front and raises the exponent.
void roundDigits(Decimal15& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // Here the first digit lies more than one place behind the last one kept, so it cannot round up.
  if (keep < 0) {
    d.digits = "0";
    d.exp10 = 0;
    return;
  }
  // With keep 0 the first digit alone decides: 0.007 at two decimals has exp10 -3, the 7 rounds
  // up, and the inserted "1" with exp10 -2 makes 0.01.
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits[static_cast<size_t>(i)] == '9') {
        d.digits[static_cast<size_t>(i)] = '0';
      } else {
        ++d.digits[static_cast<size_t>(i)];
        break;
      }
    }
    // All kept digits were 9 or none was kept: "999" has become "000" and now "1000", one digit
    // longer than keep.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp10;
    }
  }
  if (d.digits.empty() || d.digits.find_first_not_of('0') == std::string::npos) {
    d.digits = "0";
    d.exp10 = 0;
  }
}

std::string nonFinite(double v) { return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"); }

}  // namespace

std::string cls_MathConvert::spaced(double value, int32_t digits, int32_t len) try {
  if (len < 0) raise(err::InvalidCall);
  if (len == 0) return std::string();
  const size_t width = static_cast<size_t>(len);
  if (width > kMaxText) raise(err::OutOfMemory);
  std::string s;
  if (!std::isfinite(value)) {
    s = nonFinite(value);
  } else {
    const int decimals = digits > 0 ? digits : 0;
    // Beyond the 15 significant digits every decimal is 0: when the column shows only those,
    // the text is known without building it.
    if (decimals > len + 400) return std::string(width - 1, '0') + " ";
    Decimal15 d = decimal15(value);
    const bool zero = d.digits == "0";
    // The count is the integer digits plus the decimals: 1234.5 with two decimals keeps 3 + 1 + 2
    // = 6.
    if (!zero) roundDigits(d, d.exp10 + 1 + decimals);
    const bool isZero = d.digits == "0";
    if (value < 0) s.push_back('-');
    // Integer part: digits with exponent >= 0, at least one "0".
    const int e = isZero ? 0 : d.exp10;
    // Places outside the stored digits read as "0", which fills both the gap after the point in
    // small numbers and everything beyond the 15th digit.
    auto digitAt = [&](int power) -> char {  // digit of 10^power
      const int idx = e - power;
      if (isZero || idx < 0 || idx >= static_cast<int>(d.digits.size())) return '0';
      return d.digits[static_cast<size_t>(idx)];
    };
    if (e < 0) {
      s.push_back('0');
    } else {
      for (int p = e; p >= 0; --p) s.push_back(digitAt(p));
    }
    if (decimals > 0) {
      s.push_back(locale::current().decimalSeparator);
      for (int p = -1; p >= -decimals; --p) s.push_back(digitAt(p));
    }
  }
  // The closing blank counts towards the width: 1234.5 in ten columns is two blanks, seven
  // characters and this one. A text that is too long keeps its right end and loses leading
  // characters.
  s.push_back(' ');
  if (s.size() < width) return std::string(width - s.size(), ' ') + s;
  return s.substr(s.size() - width);
} catch (const std::bad_alloc&) {
  raise(err::OutOfMemory);
}

std::string cls_MathConvert::exp(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  const bool negative = value < 0;
  // A minus sign takes the place of one mantissa digit.
  const int mantissaDigits = negative ? 2 : 3;
  Decimal15 d = decimal15(value);
  int e = 0;
  std::string m;
  if (d.digits == "0") {
    m.assign(static_cast<size_t>(mantissaDigits), '0');
  } else {
    roundDigits(d, mantissaDigits);
    m = d.digits;
    // Cuts the extra digit of a carry: 9.999 comes back as "1000" with exponent 1, and "100" is
    // what remains for "1.00E+01".
    m.resize(static_cast<size_t>(mantissaDigits), '0');
    e = d.exp10;
  }
  std::string s;
  if (negative) s.push_back('-');
  s.push_back(m[0]);
  s.push_back(locale::current().decimalSeparator);
  s.append(m, 1, std::string::npos);
  s.push_back('E');
  if (e < 0) s.push_back('-');
  const int ae = e < 0 ? -e : e;
  if (ae < 10) s.push_back('0');
  s += std::to_string(ae);
  // An "E" third from the end means a two-digit exponent without sign, so "1.23E04" becomes
  // "1.23E+04". A positive three-digit exponent gets no plus and stays at eight characters, as in
  // "1.23E100".
  if (s.size() >= 3 && s[s.size() - 3] == 'E') s.insert(s.size() - 2, 1, '+');
  return s;
}

}  // namespace zrv::stavik
