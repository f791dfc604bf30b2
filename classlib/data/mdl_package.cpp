/*
 * Turns Variants into one flat text of separated pieces and back, and into "name=value;" property
 * lines and back. In the package form an item is a type code followed by its content, where an
 * array's content is its bounds and then each element as an item, and an object's content is a
 * class name and the package of its companion. Both directions therefore recurse, partly through
 * the companion's own PACKAGE. All nested steps pass through NestingGuard, whose per-thread
 * counters limit the depth and tell whether a failed object attempt may be repeated. Value texts
 * avoid the user's locale on writing, while reading accepts locale forms as a fallback.
 */
#include "classlib/data/mdl_package.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv::stavik::mdl_package {

// An integer text strictly (sign and digits), for type codes and bounds.
std::optional<int64_t> strictInt(std::string_view s) {
  // from_chars accepts "-" but no "+", so one plus is stepped over; looking at that first
  // character needs a text that is not empty. "12a" ends before the last character and is refused,
  // as is a number beyond 64 bits.
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  const char* b = s.data();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {

// The one entry name under which packAny stores and unpackAny looks up. Changing it makes bag
// texts already written unreadable.
constexpr const char* kAnyContent = "Any_Content";
// Stands where an object item normally has its class name, and says that a hex-coded bag text
// follows.
constexpr const char* kAnyMark = "ANY:";
constexpr const char* kNothing = "Nothing";
constexpr const char* kNestingText = "Nesting too deep";

// Guards alive on this thread. Packages and property lines share the count, so a value that
// switches between the two forms is still limited as a whole.
thread_local int tNesting = 0;
// Nested arrays, objects and bags entered so far on this thread (see worthRetrying).
thread_local uint64_t tVisits = 0;

// Objects are "tried twice": a failed composition or filling is repeated once. Repeating an
// attempt that went through nested values would repeat all of their work, and a chain of such
// objects would double it at every level; so only attempts that entered no nested value are
// repeated, which keeps every read and write linear in its input.
bool worthRetrying(uint64_t visitsBefore) { return tVisits == visitsBefore; }

// The source passed here has to be one that isOwnError knows; otherwise the retry rules would
// treat damage as an ordinary object failure.
[[noreturn]] void packageDamaged(const char* source, const std::string& what) {
  raise(err::Framework, source, "The package is damaged: " + what);
}

// Errors of our own readers and writers (damage, nesting) end a read at once: they are never
// retried or swallowed by the "try twice" rules for objects, which would otherwise repeat the
// work at every level.
bool isOwnError(const Error& e) {
  // The description is compared as well because the guards of the property lines raise with the
  // sources "STOREPROPERTY" and "READPROPERTY". Other errors from those two do not count as own
  // errors.
  return e.number() == err::Framework &&
         (e.source() == "UNPACK" || e.source() == "PACK" || e.description() == kNestingText);
}

// Cuts spaces only, not tabs or line ends. The result points into the argument's memory and must
// not outlive it.
std::string_view trimBlanks(std::string_view s) noexcept {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// A 64-bit number needs at most 20 characters with its sign, so the buffer always suffices and the
// result of to_chars needs no check.
template <class Int>
void appendInt(std::string& out, Int v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// ---- number and date texts -----------------------------------------------------------------

// The shortest digits that read back to the same value, laid out as the platform writes numbers:
// plain digits from 0.0001 up to below 1E+15, else mantissa and an exponent of at least two digits.
template <class F>
std::string shortestText(F v) {
  // Zero and the non-finite values leave early, since the layout below needs real digits and an
  // exponent. The words written for NaN and infinity are ones from_chars reads again.
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that still identify the value. 1234.5
  // arrives as "1.2345e+03", which is split below into the digits 12345 and the exponent 3.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  // from_chars rejects "+", so two characters are skipped in "e+03" but only the "e" in "e-03",
  // which keeps the minus.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  std::string out;
  if (mant.front() == '-') {
    out.push_back('-');
    mant.remove_prefix(1);
  }
  std::string digits;
  for (char c : mant)
    if (c != '.') digits.push_back(c);
  if (exp >= -4 && exp < 15) {
    // 0.00125 has the digits 125 and the exponent -3: "0." is followed by two zeros and the
    // digits.
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += digits;
    } else {
      // The exponent plus one is the count of digits before the point. 1234.5 has four, giving
      // "1234" and "5"; 1200 has only the digits 12 and is filled up with two zeros.
      const size_t intLen = static_cast<size_t>(exp) + 1;
      if (digits.size() <= intLen) {
        out += digits;
        out.append(intLen - digits.size(), '0');
      } else {
        out.append(digits, 0, intLen);
        out.push_back('.');
        out.append(digits, intLen, std::string::npos);
      }
    }
  } else {
    // 1.5E+20 has the digits 15 and becomes "1.5E+20"; 0.00001 has the single digit 1, gets no
    // point and becomes "1E-05".
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out += exp < 0 ? "E-" : "E+";
    const int a = exp < 0 ? -exp : exp;
    if (a < 10) out.push_back('0');
    appendInt(out, a);
  }
  return out;
}

// The scaled value counts ten-thousandths. -12500 gives the magnitude 12500, whole part 1 and
// fraction 2500, whose trailing zeros are cut: "-1.25". The magnitude is unsigned because the
// smallest 64-bit number has no positive counterpart.
std::string currencyText(Currency c) {
  const bool neg = c.scaled < 0;
  const uint64_t mag = neg ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
  std::string out = neg ? "-" : "";
  appendInt(out, mag / 10000);
  uint64_t frac = mag % 10000;
  if (frac != 0) {
    char f[5] = {static_cast<char>('0' + frac / 1000), static_cast<char>('0' + frac / 100 % 10),
                 static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10), 0};
    // Ends without a bounds test because a fraction other than zero has at least one digit that is
    // not "0".
    int len = 4;
    while (f[len - 1] == '0') --len;
    out.push_back('.');
    out.append(f, static_cast<size_t>(len));
  }
  return out;
}

// Fixes the point as decimal separator, so that a text written under one user's settings reads the
// same under another's.
const LocaleSettings& invariantLocale() {
  static const LocaleSettings inv = [] {
    LocaleSettings s;
    s.name = "invariant";
    s.decimalSeparator = '.';
    s.thousandSeparator = '\0';
    return s;
  }();
  return inv;
}

// Dates outside the years 100 to 9999 are no dates to any reader: nothing is written that cannot
// be read back.
datetime::Parts dateParts(Date d) {
  if (!datetime::isValidSerial(d.serial)) raise(err::Overflow);
  return datetime::toParts(d);
}

// The time is left out at exact midnight. Milliseconds alone bring it back, as in "2024-03-05
// 00:00:00.005", because parseInvariantDate accepts a fraction only after the seconds.
std::string dateText(Date d) {
  const datetime::Parts p = dateParts(d);
  char b[48];
  int n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", p.year, p.month, p.day);
  if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0)
    n += std::snprintf(b + n, sizeof b - static_cast<size_t>(n), " %02d:%02d:%02d", p.hour, p.minute, p.second);
  if (p.millisecond != 0) std::snprintf(b + n, sizeof b - static_cast<size_t>(n), ".%03d", p.millisecond);
  return b;
}

// A run of 1 to maxLen digits at s[i]; advances i.
bool digitsAt(std::string_view s, size_t& i, size_t maxLen, int& v) {
  // maxLen also protects v: callers ask for four digits at most, so the sum cannot overflow.
  // Without a digit at s[i], i stays where it was.
  size_t n = 0;
  v = 0;
  while (i < s.size() && n < maxLen && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  return n > 0;
}

// The invariant date form "y-m-d[ h:n:s[.fff]]", exactly.
std::optional<Date> parseInvariantDate(std::string_view s) {
  // Leading zeros are optional, so "2024-3-5" is read, but a time needs all three parts:
  // "2024-03-05 10:20" is refused. Each s[i++] comes after a length test and must stay behind it.
  datetime::Parts p;
  size_t i = 0;
  if (!digitsAt(s, i, 4, p.year) || i >= s.size() || s[i++] != '-') return std::nullopt;
  if (!digitsAt(s, i, 2, p.month) || i >= s.size() || s[i++] != '-') return std::nullopt;
  if (!digitsAt(s, i, 2, p.day)) return std::nullopt;
  if (i < s.size()) {
    if (s[i++] != ' ') return std::nullopt;
    if (!digitsAt(s, i, 2, p.hour) || i >= s.size() || s[i++] != ':') return std::nullopt;
    if (!digitsAt(s, i, 2, p.minute) || i >= s.size() || s[i++] != ':') return std::nullopt;
    if (!digitsAt(s, i, 2, p.second)) return std::nullopt;
    if (i < s.size()) {
      if (s[i++] != '.') return std::nullopt;
      const size_t from = i;
      // The digits are taken as a plain count of milliseconds, so ".5" would mean 5 and not 500.
      // Requiring exactly three digits rules that out.
      if (!digitsAt(s, i, 3, p.millisecond) || i - from != 3) return std::nullopt;
    }
  }
  if (i != s.size()) return std::nullopt;
  return datetime::fromParts(p);
}

// "," read as decimal point, a leading "+" dropped (from_chars takes neither).
std::string normaliseNumber(std::string_view t) {
  // Every comma becomes a point, so "1,234" means 1.234. "1,234.5" turns into "1.234.5", which
  // from_chars cannot read to its end; readFloat then tries the untouched text with the current
  // locale.
  t = trimBlanks(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::string s(t);
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// A number text beyond the type's range: a tiny one is zero, a huge one raises 6 (overflow) as
// every conversion of such a text does.
template <class F>
std::optional<F> outOfRange(const std::string& s) {
  // from_chars reports too large and too small with the same code, so the text is read again to
  // tell them apart. For a Single, "1E-60" is a valid double that narrows to 0, whereas "1E+60"
  // narrows to infinity and raises.
  const numtext::Reading wide = numtext::read(s, invariantLocale());
  if (wide.status == numtext::Reading::Overflow) raise(err::Overflow);
  if (!wide) return std::nullopt;
  const F v = static_cast<F>(wide.value);
  if (std::isinf(v)) raise(err::Overflow);
  return v;
}

// Tries the locale-free reading first and accepts it only when the whole text is used up. The
// fallback gets the original text, not the normalised one, because the locale's own separators
// would be lost. radix matters only in that fallback.
template <class F>
std::optional<F> readFloat(std::string_view text, numtext::ShortRadix radix = numtext::ShortRadix::Plain) {
  const std::string s = normaliseNumber(text);
  if (s.empty()) return std::nullopt;
  F v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
  if (r.ec == std::errc::result_out_of_range) return outOfRange<F>(s);
  if (auto d = numtext::parse(text, locale::current(), radix)) return static_cast<F>(*d);  // "&H", the locale's own forms
  return std::nullopt;
}

// Currency exactly: digits with up to four decimals (more are rounded half to even).
std::optional<Currency> readCurrency(std::string_view text) {
  const std::string s = normaliseNumber(text);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && s[i] == '-') {
    neg = true;
    ++i;
  }
  // 128 bits leave room for one more digit before the limit in the loop is tested, and for the
  // four further powers of ten added after it.
  __extension__ typedef unsigned __int128 u128;
  u128 mag = 0;
  int frac = 0, digits = 0;
  bool point = false;
  int roundDigit = -1;
  bool sticky = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++digits;
    // Only four decimals fit. The fifth is kept for rounding, and sticky remembers whether
    // anything but zero came after it, which decides a tie.
    if (point && frac == 4) {
      if (roundDigit < 0)
        roundDigit = c - '0';
      else if (c != '0')
        sticky = true;
      continue;
    }
    mag = mag * 10 + static_cast<unsigned>(c - '0');
    if (point) ++frac;
    if (mag > (static_cast<u128>(1) << 64)) return std::nullopt;
  }
  // The loop stopped early or met no digit, as with "1.5E+3" or a text in the locale's form. These
  // go through a double and so have only its precision.
  if (i != s.size() || digits == 0) {
    auto d = readFloat<double>(text);  // exponent forms and the locale's own
    if (!d) return std::nullopt;
    return Variant(*d).toCurrency();
  }
  // Brings the number to ten-thousandths: "2.5" leaves the loop as 25 with one decimal, and three
  // more factors of ten make 25000.
  for (; frac < 4; ++frac) mag *= 10;
  // "1.00005" is a tie on the even 10000 and stays; "1.00015" is a tie on the odd 10001 and
  // becomes 10002; "1.000051" is more than a tie and becomes 10001.
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mag & 1) != 0))) ++mag;
  // The negative side reaches one step further than the positive one. Checking the magnitude here
  // keeps both casts below within range.
  const u128 limit = neg ? (static_cast<u128>(1) << 63) : (static_cast<u128>(1) << 63) - 1;
  if (mag > limit) raise(err::Overflow);
  const int64_t scaled = neg ? static_cast<int64_t>(0 - static_cast<uint64_t>(mag)) : static_cast<int64_t>(mag);
  return Currency::fromScaled(scaled);
}


// ---- reading items -------------------------------------------------------------------------

bool validElementType(int64_t t) {
  // Element type codes that an array may be created with. An array with another code is still
  // read, but readArray gives it Variant elements.
  switch (t) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 14: case 17:
      return true;
    default:
      return false;
  }
}

// A data object re-created by name and given its package, tried twice; otherwise the text is
// read as a property-bag text (an object without DATA), Empty when it is none.
Variant objectFromPackage(const std::string& className, const std::string& package) {
  // Stands outside the try, so a class name without a point that cannot be created raises to the
  // caller. A dotted name that cannot be created gives null, and the text is then tried as a bag.
  ObjectRef o = mdl_ObjectServer::hCreateObject(className);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t visits = tVisits;
    try {
      Ref<int_Data> data = dataOf(o);
      if (!data) break;
      // A fresh copy for each attempt, so the second one starts from the unchanged text. The
      // object itself is the same in both attempts.
      std::string p = package;
      data->letPACKAGE(p);
      return Variant(o);
    } catch (const Error& e) {
      if (isOwnError(e)) throw;
      if (!worthRetrying(visits)) break;
    }
  }
  return unpackAny(package);
}

// Walks over pieces it does not own; the caller keeps them alive. Positions count from 1, and the
// index passed around always names the next unread piece, so items can be read one after another.
template <class P>
class ItemReader {
 public:
  explicit ItemReader(std::span<const P> pieces) : pieces_(pieces), count_(static_cast<int64_t>(pieces.size())) {}

  // A position outside the pieces gives an empty text instead of an error. A package that is cut
  // off therefore yields Empty for the items it lacks.
  std::string_view piece(int64_t k) const {
    return (k >= 1 && k <= count_) ? std::string_view(pieces_[static_cast<size_t>(k - 1)]) : std::string_view();
  }

  // A simple item takes two pieces: with the code at 1 and the content at 2, i leaves as 3. Arrays
  // and objects move i themselves, since an array's length depends on its elements.
  Variant read(int64_t& i) {
    const std::string_view code = piece(i++);
    if (code.empty()) {  // an empty type code gives an empty value
      ++i;
      return Variant();
    }
    const std::optional<int64_t> type = strictInt(code);
    // An array's code is the flag plus the element type. The upper limit keeps the rest below the
    // flag, so no second flag can hide in the element type.
    if (type && *type >= kArrayFlag && *type < 2 * kArrayFlag) return readArray(i, *type - kArrayFlag);
    if (type && *type == 9) return readObject(i);
    const std::string_view text = piece(i++);
    if (!type) return Variant(cls_StringCode::demodulate(text));  // unknown kind: its text
    switch (*type) {
      case 8:
      case 12: return Variant(cls_StringCode::demodulate(text));
      case 17: return Variant(cls_StringCode::demodulate(text)).convert(VarType::Byte);
      case 11: return Variant(mdl_Tools::hToBoolean(Variant(std::string(text))));
      default: break;
    }
    // These codes have contents written by valueText, which is why they are read without
    // demodulate. Empty and Null reach this point too, so their content piece is consumed although
    // its text is ignored.
    switch (*type) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 14:
        return readValueText(text, static_cast<VarType>(*type));
      default: return Variant(cls_StringCode::demodulate(text));  // unknown kind: its text
    }
  }

 private:
  Variant readArray(int64_t& i, int64_t element) {
    NestingGuard guard("UNPACK");
    const std::optional<int64_t> lower = strictInt(piece(i));
    const std::optional<int64_t> upper = strictInt(piece(i + 1));
    i += 2;
    // Bounds missing at the end of the package arrive as empty pieces, which strictInt refuses.
    // Keeping both within 32 bits lets the element count be computed in 64 bits without overflow.
    if (!lower || !upper || *lower < INT32_MIN || *lower > INT32_MAX || *upper < INT32_MIN || *upper > INT32_MAX)
      packageDamaged("UNPACK", "array bounds are no numbers");
    const VarType type = validElementType(element) ? static_cast<VarType>(element) : VarType::Variant;
    // packValue writes an array without dimensions as the bounds 1 and 0, which comes back here as
    // one without dimensions.
    if (*upper < *lower) return Variant(Array(type, std::vector<Array::Bound>{}));  // erased
    // With 10 pieces and i at 5, six pieces are left, so three elements are the most that the test
    // below lets through.
    const int64_t n = *upper - *lower + 1;
    // Every element is an item of at least two pieces: bounds the rest cannot fill are damage,
    // found before anything is allocated.
    if (n > (count_ - i + 1) / 2) packageDamaged("UNPACK", "array bounds beyond its end");
    Array a(type, static_cast<int32_t>(*lower), static_cast<int32_t>(*upper));
    // Each read moves i past a whole element, however deeply nested, so the elements must be read
    // in index order.
    for (int64_t k = 0; k < n; ++k) a.setAt(static_cast<size_t>(k), read(i));
    return Variant(std::move(a));
  }

  // The guard is needed because both unpackAny and the companion's letPACKAGE can lead back into
  // this reader.
  Variant readObject(int64_t& i) {
    NestingGuard guard("UNPACK");
    const std::string_view name = piece(i);
    const std::string_view text = piece(i + 1);
    i += 2;
    if (name == kNothing) return Variant::nothing();
    if (name == kAnyMark) return unpackAny(cls_StringCode::unhex(text));
    return objectFromPackage(std::string(name), cls_StringCode::demodulate(text));
  }

  std::span<const P> pieces_;
  int64_t count_;
};

// Works on a copy of the index and assigns index and target only after the read went through. A
// failing item leaves rIndex at its start and rTarget as it was.
template <class P>
void unpackOne(std::span<const P> pieces, int32_t& rIndex, Variant& rTarget) {
  ItemReader<P> reader(pieces);
  int64_t i = rIndex;
  Variant v = reader.read(i);
  rIndex = static_cast<int32_t>(std::min<int64_t>(i, INT32_MAX));
  rTarget.let(std::move(v));
}

// ---- writing items -------------------------------------------------------------------------

void packObject(std::string& out, const ObjectRef& o) {
  // An object takes three pieces: the code 9, a name and a text. Nothing has an empty text, so the
  // reader can always step over two pieces after the code.
  out += "9";
  out.push_back(kSeparator);
  if (!o) {
    out += kNothing;
    out.push_back(kSeparator);
    out.push_back(kSeparator);
    return;
  }
  NestingGuard guard("PACK");
  if (Ref<int_Data> data = dataOf(o)) {
    for (int attempt = 0;; ++attempt) {
      const uint64_t visits = tVisits;
      try {
        // Both texts are fetched before either is appended. A companion that fails in PACKAGE thus
        // leaves no half item for the second attempt to follow.
        const std::string name = data->ACTIVEX();
        const std::string package = data->PACKAGE();
        out += name;
        out.push_back(kSeparator);
        out += cls_StringCode::modulate(package);
        out.push_back(kSeparator);
        return;
      } catch (const Error& e) {
        // After the last attempt only an object that can write itself into a bag goes on to the
        // form below; for others the error reaches the caller. Damage and nesting errors are
        // passed on at once.
        const bool last = attempt == 1 || !worthRetrying(visits);
        if (isOwnError(e) || (last && dynamic_cast<const PersistProperties*>(o.get()) == nullptr)) throw;
        if (last) break;
      }
    }
  }
  // Reached by objects without a companion and by those whose companion failed. The bag text is
  // hex-coded, and readObject undoes this with unhex.
  const std::string any = packAny(Variant(o));
  out += kAnyMark;
  out.push_back(kSeparator);
  out += cls_StringCode::hexcode(any);
  out.push_back(kSeparator);
}

// Appends one complete item, each piece closed by the separator. A failure can leave part of it in
// out, so the callers have to cut the text back or drop it.
void packValue(std::string& out, const Variant& value) {
  const Variant& v = value.deref();
  if (v.isArray()) {
    NestingGuard guard("PACK");
    const Array& a = v.array();
    if (a.dimensions() > 1) raise(err::Subscript);  // the package has one pair of bounds
    appendInt(out, v.vartype());
    out.push_back(kSeparator);
    // Without dimensions there are no bounds to ask for; 1 and 0 are written because an upper
    // bound below the lower one means an erased array to readArray.
    if (a.dimensions() == 0) {
      out += "1";
      out.push_back(kSeparator);
      out += "0";
      out.push_back(kSeparator);
      return;
    }
    appendInt(out, a.lbound());
    out.push_back(kSeparator);
    appendInt(out, a.ubound());
    out.push_back(kSeparator);
    // Elements carry their own type code even in a typed array. readArray's size check relies on
    // each element taking at least two pieces.
    for (size_t k = 0; k < a.size(); ++k) packValue(out, a.at(k));
    return;
  }
  // Cases that return have written their whole item. Those that break have written only the code
  // and share the ending, which adds the plain value text.
  switch (v.type()) {
    case VarType::Object: packObject(out, v.objectRef()); return;
    case VarType::Null:  // Null has no package form: it travels as Empty
    case VarType::Empty: out.push_back('0'); break;
    case VarType::String:
      out.push_back('8');
      out.push_back(kSeparator);
      out += cls_StringCode::modulate(v.stringRef());
      out.push_back(kSeparator);
      return;
    case VarType::Boolean:
      out += "11";
      out.push_back(kSeparator);
      out += v.toBool() ? "True" : "False";
      out.push_back(kSeparator);
      return;
    default: appendInt(out, v.vartype()); break;
  }
  out.push_back(kSeparator);
  out += valueText(v);
  out.push_back(kSeparator);
}

// ---- property lines ------------------------------------------------------------------------

std::string propertyValueText(const Variant& v) {
  // A property line has no type code; the reader infers the type from the form of the text. A Byte
  // 7 is written "7;" and comes back as a Long. The closing ";" belongs to the value, because
  // readPropertyLine accepts no line without it.
  switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: return std::to_string(v.toLong()) + ";";
    case VarType::Single:
    case VarType::Double:
    case VarType::Decimal: return valueText(v) + ";";
    // The "$" is what lets unquotedValue tell a currency amount from a double.
    case VarType::Currency: return currencyText(v.toCurrency()) + "$;";
    // The date part gives the two dashes by which the reader recognises a date. Milliseconds are
    // not written in this form.
    case VarType::Date: {
      const datetime::Parts p = dateParts(v.toDate());
      char b[48];
      std::snprintf(b, sizeof b, "%d-%d-%d %d:%d:%d;", p.year, p.month, p.day, p.hour, p.minute, p.second);
      return b;
    }
    case VarType::Boolean: return v.toBool() ? "True;" : "False;";
    case VarType::String: return "\"" + cls_StringCode::modulate(v.stringRef()) + "\";";
    case VarType::Object: {
      if (!v.objectRef()) return "Nothing;";
      NestingGuard guard("STOREPROPERTY");
      Ref<int_Data> data = dataOf(v.objectRef());
      // Without a value text the line is just "name=", in which the reader finds no property. The
      // same happens after failed attempts and for Empty and Null.
      if (!data) return std::string();
      for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t visits = tVisits;
        try {
          const std::string name = data->ACTIVEX();
          return name + ": \"" + cls_StringCode::modulate(data->PACKAGE()) + "\";";
        } catch (const Error& e) {
          if (isOwnError(e)) throw;
          if (!worthRetrying(visits)) break;
        }
      }
      return std::string();
    }
    default: return std::string();  // Empty, Null, error values: no value text
  }
}

// The leading number of a text, as the platform's Val reads it ("12abc" -> 12, "x" -> 0).
double packageLeadingNumber(std::string_view s) {
  s = trimBlanks(s);
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  // An exponent counts only when digits follow it: "3E" gives 3 and "2E5x" gives 200000.
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  // Without digits the prefix is no number and the result is 0. A number too large for a double
  // still raises overflow in readFloat.
  return readFloat<double>(s.substr(0, i)).value_or(0.0);
}

int32_t toLongChecked(double d) {
  const double r = numtext::roundHalfEven(d);
  // Written as a negated range test so that NaN, for which both comparisons are false, also
  // raises.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) raise(err::Overflow);
  return static_cast<int32_t>(r);
}

// The unquoted value of a property line (rule 4 of READPROPERTY).
Variant unquotedValue(const std::string& value) {
  // Has to come before the test for a point, since an amount such as "12.5$" contains both. The
  // last character is cut off as the "$".
  if (value.find('$') != std::string::npos) {
    auto c = readCurrency(std::string_view(value).substr(0, value.size() - 1));
    if (!c) raise(err::TypeMismatch);
    return Variant(*c);
  }
  const auto dashes = std::count(value.begin(), value.end(), '-');
  // A date has exactly two "-" and starts with its year; "-1E-05" is a number.
  if (dashes == 2 && !value.empty() && value.front() >= '0' && value.front() <= '9')
    return Variant(mdl_Tools::hParseDate(Variant(value)));
  if (value.find('.') != std::string::npos) return Variant(mdl_Tools::hToDouble(Variant(value)));
  // Whole numbers become a Long, and one beyond 32 bits raises overflow instead of turning into a
  // double.
  if (auto n = strictInt(value)) {
    if (*n < INT32_MIN || *n > INT32_MAX) raise(err::Overflow);
    return Variant(static_cast<int32_t>(*n));
  }
  // An exponent form without a point ("1E+20") is a double, not a type mismatch.
  if (value.find_first_of("Ee") != std::string::npos)
    if (auto d = readFloat<double>(value)) return Variant(*d);
  raise(err::TypeMismatch);
}

bool readPropertyLine(const std::function<std::string()>& nextLine, const std::function<int64_t()>& linesLeft,
                      std::string& rName, Variant& rValue, bool pRaiseError) {
  // Entered once per line, so the bounds and elements of an array count one level deeper than the
  // array's first line.
  NestingGuard guard("READPROPERTY");
  const std::string raw = nextLine();
  const std::string_view line = trimBlanks(raw);
  size_t eq = std::string_view::npos;
  // The first "=" separates name and value, so a value may contain further ones but a name cannot.
  // The closing ";" is kept out of the search.
  if (!line.empty() && line.back() == ';') eq = line.substr(0, line.size() - 1).find('=');
  if (eq == std::string_view::npos) {
    if (pRaiseError) raise(err::Framework, "READPROPERTY", "No property in this line");
    return false;
  }
  const std::string name(trimBlanks(line.substr(0, eq)));
  // The length leaves out the "=" and the ";": in "a=5;" the size is 4 and eq is 1, so one
  // character remains.
  const std::string value(trimBlanks(line.substr(eq + 1, line.size() - 2 - eq)));
  // Set before the value is read, so a caller still learns the name when the value raises. A line
  // without a property leaves both results untouched.
  rName = name;
  const std::string upperValue = upper(value);
  if (upperValue == "TRUE" || upperValue == "FALSE") {
    rValue.let(Variant(upperValue == "TRUE"));
    return true;
  }
  // An array begins with its lower bound and goes on with the line of its upper bound and one
  // entry per element. The suffix is compared in upper case, so its spelling does not matter.
  if (name.size() >= 7 && upper(std::string_view(name).substr(name.size() - 7)) == ".LBOUND") {
    const int32_t lower = toLongChecked(packageLeadingNumber(value));
    int32_t upperBound = 0;
    {
      std::string boundName;
      Variant bound;
      // The next line is taken as the upper bound by its place, not by its name. If it holds no
      // property and errors are off, the bound stays 0.
      if (readPropertyLine(nextLine, linesLeft, boundName, bound, pRaiseError)) upperBound = bound.toLong();
    }
    // Cuts only the last part, so the nested "x.Item[1].LBound" gives "x.Item[1]".
    rName = name.substr(0, name.rfind('.'));
    if (upperBound < lower) {
      rValue.let(Variant(Array(VarType::Variant, std::vector<Array::Bound>{})));
      return true;
    }
    const int64_t n = int64_t{upperBound} - lower + 1;
    // An element takes at least one line, so a count above the lines left is refused before the
    // array is allocated.
    if (n > linesLeft()) raise(err::Framework, "READPROPERTY", "Array bounds beyond the end of the input");
    Array a(VarType::Variant, lower, upperBound);
    for (int64_t k = 0; k < n; ++k) {
      std::string elementName;
      Variant element;
      // Elements are placed by their order; the index in their names is not looked at. With errors
      // off, a line that holds no property leaves its element Empty.
      readPropertyLine(nextLine, linesLeft, elementName, element, pRaiseError);
      a.setAt(static_cast<size_t>(k), element);
    }
    rValue.let(Variant(std::move(a)));
    return true;
  }
  if (upperValue == "NOTHING") {
    rValue.let(Variant::nothing());
    return true;
  }
  if (value.find('"') == std::string::npos) {
    rValue.let(unquotedValue(value));
    return true;
  }
  // Testing the first character separates a string from an object, whose value starts with the
  // class name and only ends with a quote.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    rValue.let(Variant(cls_StringCode::demodulate(std::string_view(value).substr(1, value.size() - 2))));
    return true;
  }
  // A data object: class name, ":", its quoted package.
  const size_t colon = value.find(':');
  const std::string className(trimBlanks(std::string_view(value).substr(0, colon)));
  std::string_view quoted = colon == std::string::npos ? std::string_view() : trimBlanks(std::string_view(value).substr(colon + 1));
  // Drops the first and last character, which are the quotes around the package. A shorter text
  // counts as an empty package.
  quoted = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string_view();
  ObjectRef o = mdl_ObjectServer::hCreateObject(className);
  const std::string package = cls_StringCode::demodulate(quoted);
  // Unlike objectFromPackage there is no bag to fall back on. An object that could not be filled
  // is still returned, and a class that could not be created gives a null object.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t visits = tVisits;
    try {
      Ref<int_Data> data = dataOf(o);
      if (!data) break;
      std::string p = package;
      data->letPACKAGE(p);
      break;
    } catch (const Error& e) {
      if (isOwnError(e)) throw;
      if (!worthRetrying(visits)) break;
    }
  }
  rValue.let(Variant(o));
  return true;
}

}  // namespace

// ---- public --------------------------------------------------------------------------------

Variant secretValue(const std::string& secret) {
  // splitPieces trims the blanks around each piece, so a secret that starts or ends with one is
  // stored as bytes, whose number texts lose nothing. The test for empty comes first because front
  // and back need a character.
  if (secret.empty() || (secret.front() != ' ' && secret.back() != ' ')) return Variant(secret);
  Array bytes(VarType::Byte, 0, static_cast<int32_t>(secret.size()) - 1);
  for (size_t i = 0; i < secret.size(); ++i) bytes.setAt(i, Variant(static_cast<uint8_t>(secret[i])));
  return Variant(std::move(bytes));
}

std::string secretFrom(const Variant& value) {
  const Variant& v = value.deref();
  if (!v.isArray()) return v.toString();
  const Array& a = v.array();
  // secretValue keeps an empty secret as text, so an array without dimensions is not one of its
  // results and is refused like one with several.
  if (a.dimensions() != 1) raise(err::TypeMismatch);
  std::string out;
  for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out += static_cast<char>(a.get(i).toByte());
  return out;
}

// The check precedes the counting because a constructor that raises gets no destructor call. Only
// the depth goes down again; the visits keep growing, which is how worthRetrying sees that an
// attempt entered something nested.
NestingGuard::NestingGuard(const char* source) {
  if (tNesting >= kMaxNesting) raise(err::Framework, source, kNestingText);
  ++tNesting;
  ++tVisits;
}

NestingGuard::~NestingGuard() { --tNesting; }

// Gives one piece more than there are separators. Since items end with a separator, a written
// package has an empty last piece, and an empty text gives one empty piece. The views point into
// text, which must outlive them.
std::vector<std::string_view> splitPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  pieces.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), kSeparator)) + 1);
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(kSeparator, from);
    if (at == std::string_view::npos) break;
    pieces.push_back(trimBlanks(text.substr(from, at - from)));
    from = at + 1;
  }
  pieces.push_back(trimBlanks(text.substr(from)));
  return pieces;
}

void hPackVariant(std::string& rPackage, const Variant& pValue) {
  const size_t before = rPackage.size();
  try {
    packValue(rPackage, pValue);
  } catch (...) {
    rPackage.resize(before);  // a failed item leaves nothing behind
    throw;
  }
}

// rIndex counts from 1 and moves behind the item read, so repeated calls with the same variable go
// through a package. The overloads differ only in how the pieces are held.
void hUnpackVariant(const std::vector<std::string>& pPieces, int32_t& rIndex, Variant& rTarget) {
  unpackOne<std::string>(pPieces, rIndex, rTarget);
}

void hUnpackVariant(const cls_Collection& pPieces, int32_t& rIndex, Variant& rTarget) {
  unpackOne<std::string>(pPieces.items(), rIndex, rTarget);
}

void hUnpackVariant(std::span<const std::string_view> pPieces, int32_t& rIndex, Variant& rTarget) {
  unpackOne<std::string_view>(pPieces, rIndex, rTarget);
}

std::string pack(std::span<const Variant> values) {
  std::string out;
  out.reserve(values.size() * 8);  // most items are a few characters: grow once or twice at most
  for (const Variant& v : values) packValue(out, v);  // a failure drops the whole text
  return out;
}

void unpack(std::string_view package, ParamArray targets) {
  const std::vector<std::string_view> pieces = splitPieces(package);
  ItemReader<std::string_view> reader(pieces);
  const int64_t count = static_cast<int64_t>(pieces.size());
  int64_t i = 1;
  for (Variant& target : targets) {
    if (i > count) break;
    target.let(reader.read(i));
    // Stops at the empty piece behind the last separator: two simple items make five pieces, and
    // after the second i is 5. Further targets keep their old values instead of becoming Empty.
    if (i >= count) break;
  }
}

std::string packAny(const Variant& value) {
  PropertyBag bag;
  bag.WriteProperty(kAnyContent, value);
  return bag.contents();
}

Variant unpackAny(std::string_view text) {
  try {
    PropertyBag bag;
    bag.setContents(text);
    return bag.ReadProperty(kAnyContent);
  } catch (const Error& e) {
    // Too deep nesting must end the whole read, so it passes. Other framework errors, damage
    // inside the bag included, become Empty here.
    if (e.description() == kNestingText) throw;
    return Variant();  // no such bag: read errors give an empty result
  }
}

// The cast answers for the usual data classes without a call by name. For other objects the member
// is looked up first, so one without DATA gives null and not a dispatch error.
Ref<int_Data> dataOf(const ObjectRef& object) {
  if (!object) return nullptr;
  if (auto data = std::dynamic_pointer_cast<tmp_Data>(object)) return data->DATA();
  if (object->classInfo().member("DATA") == nullptr) return nullptr;
  return std::dynamic_pointer_cast<int_Data>(dispatch::get(object, "DATA").toObject());
}

// The counterpart of readValueText for simple values. Strings are returned as they are; modulating
// them is left to the callers.
std::string valueText(const Variant& value) {
  const Variant& v = value.deref();
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return std::string();
    case VarType::Integer: return std::to_string(v.toInteger());
    case VarType::Long: return std::to_string(v.toLong());
    case VarType::Byte: return std::to_string(v.toByte());
    case VarType::Single: return shortestText(v.toSingle());
    case VarType::Double: return shortestText(v.toDouble());
    case VarType::Currency: return currencyText(v.toCurrency());
    case VarType::Date: return dateText(v.toDate());
    case VarType::Error: return std::to_string(v.errorCode());
    case VarType::Boolean: return v.toBool() ? "True" : "False";
    case VarType::Decimal: return numtext::formatDecimal(v.toDecimal(), invariantLocale());
    case VarType::String: return v.stringRef();
    default: return v.toString();
  }
}

// Raises a type mismatch for a text that does not fit the type, and never returns Empty in its
// place. Strings keep their outer blanks.
Variant readValueText(std::string_view text, VarType type) {
  switch (type) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::String:
    case VarType::Variant: return Variant(std::string(text));
    case VarType::Boolean: return Variant(mdl_Tools::hToBoolean(Variant(std::string(text))));
    case VarType::Date: {
      // The exact written form is tried first; only other texts go to the more general date
      // reader.
      if (auto d = parseInvariantDate(trimBlanks(text))) return Variant(*d);
      return Variant(mdl_Tools::hParseDate(Variant(std::string(text))));
    }
    case VarType::Currency: {
      auto c = readCurrency(text);
      if (!c) raise(err::TypeMismatch);
      return Variant(*c);
    }
    case VarType::Decimal: {
      // Read directly as a decimal, since the way through a double would lose digits.
      auto d = numtext::parseDecimal(normaliseNumber(text), invariantLocale());
      if (!d) raise(err::TypeMismatch);
      return Variant(*d);
    }
    case VarType::Single: {
      // Read directly as float, so the shortest digits written for a Single are rounded only once
      // and give the same value back.
      auto f = readFloat<float>(text);
      if (!f) raise(err::TypeMismatch);
      return Variant(*f);
    }
    case VarType::Error: {
      auto n = strictInt(trimBlanks(text));
      if (!n || *n < INT32_MIN || *n > INT32_MAX) raise(err::TypeMismatch);
      return Variant(ErrorValue{static_cast<int32_t>(*n)});
    }
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Double: {
      // Whole numbers of up to 32 bits are exact in a double, so the three integer types can share
      // its reader before the conversion to the target type.
      auto d = readFloat<double>(text, type == VarType::Integer ? numtext::ShortRadix::Int16 : numtext::ShortRadix::Plain);
      if (!d) raise(err::TypeMismatch);
      return Variant(*d).convert(type);
    }
    default: raise(err::TypeMismatch);
  }
}

// Writes one line for a simple value. An array from 1 to 2 holding 10 and 20 under the name a
// gives "a.LBound = 1;", "a.UBound = 2;", "a.Item[1]=10;" and "a.Item[2]=20;", the order in which
// readPropertyLine expects them.
void hWriteProperty(const std::string& pName, const Variant& pValue, int32_t pIndent,
                    const std::function<void(const std::string&)>& emit) {
  const Variant& v = pValue.deref();
  if (!v.isArray()) {
    emit(pName + "=" + propertyValueText(v));
    return;
  }
  NestingGuard guard("STOREPROPERTY");
  const Array& a = v.array();
  if (a.dimensions() > 1) raise(err::Subscript);
  // An array without dimensions gets the bounds 1 and 0, which the reader turns back into an
  // erased array.
  const int32_t lower = a.dimensions() == 0 ? 1 : a.lbound();
  const int32_t upperBound = a.dimensions() == 0 ? 0 : a.ubound();
  const std::string indent(pIndent > 0 ? static_cast<size_t>(std::min(pIndent, 1024)) : 0, ' ');
  emit(indent + pName + ".LBound = " + std::to_string(lower) + ";");
  emit(indent + pName + ".UBound = " + std::to_string(upperBound) + ";");
  // The indent of 4 shows only when the element is itself an array, because simple values are
  // written without one. The index is added in 64 bits so that a high lower bound cannot overflow.
  for (size_t k = 0; k < a.size(); ++k)
    hWriteProperty(pName + ".Item[" + std::to_string(lower + static_cast<int64_t>(k)) + "]", a.at(k), 4, emit);
}

bool hReadProperty(const std::function<std::string()>& nextLine, std::string& rName, Variant& rValue,
                   bool pRaiseError, const std::function<int64_t()>& linesLeft) {
  // Stands in when the caller passes no line counter, so readPropertyLine can always call one.
  static const std::function<int64_t()> unknown = [] { return kUnknownLinesLeft; };
  return readPropertyLine(nextLine, linesLeft ? linesLeft : unknown, rName, rValue, pRaiseError);
}

}  // namespace zrv::stavik::mdl_package
