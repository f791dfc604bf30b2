// The record file's value texts and buffered bytes; see RecordFormat.h.
#include "classlib/data/RecordFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv::stavik::record {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kFirstReadAhead = 4 * 1024;

// "." as decimal point and no grouping: the form every record file is written in.
const LocaleSettings& invariant() {
  static const LocaleSettings loc = [] {
    LocaleSettings l;
    l.name = "invariant";
    l.decimalSeparator = '.';
    l.thousandSeparator = '\0';
    return l;
  }();
  return loc;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

template <class T>
void appendInt(std::string& out, T v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}

// The shortest of "as the platform prints it" (15 or 7 significant digits) and the exact form.
template <class F>
std::string floatText(F v, int digits) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, digits);
  F back{};
  auto p = std::from_chars(b, r.ptr, back);
  // Checked by reading the text back: 0.1 survives 15 digits and stays "0.1", while 1/3 comes back
  // different from fifteen 3s and takes the exact form with sixteen. Infinity and NaN take the
  // plain form too.
  if (p.ec != std::errc() || back != v || !std::isfinite(v)) r = std::to_chars(b, b + sizeof b, v);
  std::string s(b, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// The whole text as a floating-point number in the C form ("1.5", "-2E+20"), or nothing.
template <class F>
std::optional<F> fromChars(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  F v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range && r.ptr == s.data() + s.size()) {
    // Beyond the type's range: a tiny number is zero, a huge one raises 6 (overflow) as every
    // conversion of such a text does.
    const numtext::Reading wide = numtext::read(s, invariant());
    if (wide.status == numtext::Reading::Overflow) raise(err::Overflow);
    if (!wide) return std::nullopt;
    // The wide value can be finite and still too large for F: 1E+39 fits a double but is infinite
    // as a float, which raises as well.
    v = static_cast<F>(wide.value);
    if (std::isinf(v)) raise(err::Overflow);
    return v;
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// "1,5" as written by a locale with a decimal comma: one comma and no point.
std::optional<std::string> commaAsPoint(std::string_view s) {
  // "1,5" becomes "1.5"; "1.234,5" and "1,234,5" give nothing because there a comma could be
  // grouping. A single comma without a point is always the decimal one, so "1,234" is 1.234.
  if (s.find('.') != std::string_view::npos) return std::nullopt;
  const size_t c = s.find(',');
  if (c == std::string_view::npos || s.find(',', c + 1) != std::string_view::npos) return std::nullopt;
  std::string t(s);
  t[c] = '.';
  return t;
}

// Reads a whole number within lo to hi. Plain integers are taken exactly; other forms go through a
// double and round half to even, so "2.5" is 2 and "3.5" is 4. Out of range raises Overflow, no
// number at all TypeMismatch. Callers pass ranges of 32 bits or less, so the limits are exact as
// doubles.
int64_t parseWhole(std::string_view text, int64_t lo, int64_t hi,
                   numtext::ShortRadix radix = numtext::ShortRadix::Plain) {
  std::string_view s = trimBlanks(text);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
    if (v < lo || v > hi) raise(err::Overflow);
    return v;
  }
  if (r.ec == std::errc::result_out_of_range) raise(err::Overflow);
  std::optional<double> d = parseDouble(s, radix);
  if (!d || std::isnan(*d)) raise(err::TypeMismatch);
  const double rounded = numtext::roundHalfEven(*d);
  if (rounded < static_cast<double>(lo) || rounded > static_cast<double>(hi)) raise(err::Overflow);
  return static_cast<int64_t>(rounded);
}

// Words are read in English and German whatever the locale; any other text counts as a number,
// with everything but 0 true. NaN has no answer and raises.
bool parseBool(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (equalsNoCase(s, "True") || equalsNoCase(s, "#TRUE#") || equalsNoCase(s, "Wahr")) return true;
  if (equalsNoCase(s, "False") || equalsNoCase(s, "#FALSE#") || equalsNoCase(s, "Falsch")) return false;
  std::optional<double> d = parseDouble(s);
  if (!d || std::isnan(*d)) raise(err::TypeMismatch);
  return *d != 0;
}

// "-12.3456" exactly (either "." or "," as decimal point, further fraction digits rounded half to
// even); nothing for other forms; 6 (overflow) beyond the currency range.
std::optional<Currency> parseCurrencyExact(std::string_view text) {
  // Collects the digits in mag, which ends up as ten-thousandths. The first four fraction digits
  // go in, the fifth becomes roundDigit, and stickyAfter remembers whether any later one is not 0.
  std::string_view s = trimBlanks(text);
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  uint64_t mag = 0;
  int fraction = -1;  // fraction digits taken, -1 before the point
  bool any = false, overflow = false;
  int roundDigit = -1;
  bool stickyAfter = false;
  for (char c : s) {
    if ((c == '.' || c == ',') && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (fraction >= 4) {
      if (roundDigit < 0)
        roundDigit = c - '0';
      else
        stickyAfter |= c != '0';
      continue;
    }
    // Overflow is only noted here, since a later character may still show that the text is no
    // plain number; that case returns nothing instead of raising.
    overflow |= __builtin_mul_overflow(mag, uint64_t{10}, &mag) || __builtin_add_overflow(mag, uint64_t(c - '0'), &mag);
    if (fraction >= 0) ++fraction;
  }
  if (!any) return std::nullopt;
  // Fills up to four places: "1.5" has mag 15 and one fraction digit, so 15 * 1000 = 15000; "7"
  // never met a point and becomes 70000.
  for (int f = std::max(fraction, 0); f < 4; ++f) overflow |= __builtin_mul_overflow(mag, uint64_t{10}, &mag);
  // A fifth digit of 5 with only zeros after it rounds to the even neighbour: 12.34565 stays
  // 123456, 12.34575 becomes 123458, and 12.345651 goes up to 123457.
  if (roundDigit > 5 || (roundDigit == 5 && (stickyAfter || (mag & 1) != 0))) overflow |= __builtin_add_overflow(mag, uint64_t{1}, &mag);
  // The negative side reaches one further, to 2^63. Negating while still unsigned lets that value
  // become the smallest int64 without signed overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (overflow || mag > limit) raise(err::Overflow);
  return Currency::fromScaled(negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag));
}

std::optional<Decimal> parseDecimalTolerant(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (auto d = numtext::parseDecimal(s, invariant())) return d;
  if (auto t = commaAsPoint(s)) return numtext::parseDecimal(*t, invariant());
  return std::nullopt;
}

// Digits of a date or time field: "2024", "5", "05".
bool readField(std::string_view& s, int maxDigits, int& out) {
  // Takes at most maxDigits digits and leaves the rest in s. s and out change only on success.
  int n = 0, v = 0;
  while (n < static_cast<int>(s.size()) && n < maxDigits && s[static_cast<size_t>(n)] >= '0' &&
         s[static_cast<size_t>(n)] <= '9') {
    v = v * 10 + (s[static_cast<size_t>(n)] - '0');
    ++n;
  }
  if (n == 0) return false;
  s.remove_prefix(static_cast<size_t>(n));
  out = v;
  return true;
}

bool expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// Year-month-day with an optional time "h:m:s" and milliseconds, as record files and property
// lines write dates.
std::optional<Date> parseIsoDate(std::string_view s) {
  datetime::Parts p;
  if (!readField(s, 4, p.year) || !expect(s, '-') || !readField(s, 2, p.month) || !expect(s, '-') ||
      !readField(s, 2, p.day))
    return std::nullopt;
  if (!s.empty()) {
    if (!expect(s, ' ') && !expect(s, 'T')) return std::nullopt;
    if (!readField(s, 2, p.hour) || !expect(s, ':') || !readField(s, 2, p.minute)) return std::nullopt;
    if (expect(s, ':') && !readField(s, 2, p.second)) return std::nullopt;
    if (expect(s, '.')) {
      std::string_view digits = s;
      int ms = 0;
      if (!readField(s, 3, ms)) return std::nullopt;
      for (size_t n = digits.size() - s.size(); n < 3; ++n) ms *= 10;  // ".5" is 500 ms
      p.millisecond = ms;
    }
    if (!s.empty()) return std::nullopt;
  }
  return datetime::fromParts(p);
}

void appendDateText(std::string& out, Date d) {
  if (!datetime::isValidSerial(d.serial)) raise(err::Overflow);  // no date of the years 100 to 9999
  const datetime::Parts p = datetime::toParts(d);
  // Fixed-width digits by hand: dates are a common field and printf dominated storing them.
  char b[24];
  // Fills width places from the right, so a short value gets leading zeros: 7 in two places is
  // "07", the year 100 is "0100".
  auto digits = [&b](int at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) b[at + i] = static_cast<char>('0' + value % 10);
  };
  digits(0, p.year, 4);
  b[4] = '-';
  digits(5, p.month, 2);
  b[7] = '-';
  digits(8, p.day, 2);
  size_t n = 10;
  // Midnight is written as the date alone, and milliseconds only when there are any, so the length
  // is 10, 19 or 23. parseIsoDate reads all three.
  if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0) {
    b[10] = ' ';
    digits(11, p.hour, 2);
    b[13] = ':';
    digits(14, p.minute, 2);
    b[16] = ':';
    digits(17, p.second, 2);
    n = 19;
    if (p.millisecond != 0) {
      b[19] = '.';
      digits(20, p.millisecond, 3);
      n = 23;
    }
  }
  out.append(b, n);
}

[[noreturn]] void raiseErrno(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT: raise(err::DiskFull);
    case EBADF:
    case EACCES:
    case EPERM:
    case EROFS: raise(err::PermissionDenied);
    default: raise(err::DeviceIO);
  }
}

}  // namespace

// A place for the sign in front and a blank behind: 5 gives " 5 ", -5 gives "-5 ".
void appendNumberLine(std::string& out, int64_t n) {
  if (n >= 0) out += ' ';
  appendInt(out, n);
  out += ' ';
}

std::optional<int64_t> parseNumberLine(std::string_view line) {
  std::string_view s = trimBlanks(line);
  if (s.empty() || s.size() > 19) return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

bool isStorableType(int64_t code) {
  // An array's code is kArrayFlag plus its element's code. 0 and 1 are storable only by
  // themselves, 12 only as an element type.
  const bool array = code >= kArrayFlag && code < 2 * kArrayFlag;
  const int64_t t = array ? code - kArrayFlag : code;
  switch (t) {
    case 0:
    case 1: return !array;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 14: case 17:
      return true;
    case 12: return array;
    default: return false;
  }
}

std::string doubleText(double v) { return floatText(v, 15); }
std::string singleText(float v) { return floatText(v, 7); }
std::string currencyText(Currency v) { return numtext::formatCurrency(v, invariant()); }

std::optional<double> parseDouble(std::string_view text, numtext::ShortRadix radix) {
  std::string_view s = trimBlanks(text);
  // The order matters: the point form wins, so "1.234" is 1.234 even under a locale that groups
  // with points. The current locale decides only what the first two forms leave over.
  if (auto d = fromChars<double>(s)) return d;
  if (auto t = commaAsPoint(s))
    if (auto d = fromChars<double>(*t)) return d;
  return numtext::parse(s, locale::current(), radix);  // the platform's own forms ("&H10", "1D3")
}

std::optional<Date> parseDate(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (s.empty()) return std::nullopt;
  // Tried from the most definite form to the least. A plain number is a date serial, so "1.5" is a
  // serial and not the first of May; "1.5.2024" is not a number as a whole and goes on to the
  // dotted form.
  if (auto d = parseIsoDate(s)) return d;
  if (auto serial = fromChars<double>(s)) {
    if (!datetime::isValidSerial(*serial)) return std::nullopt;
    return Date{*serial};
  }
  // Dotted dates are day.month.year whatever the locale says (the framework's German files).
  static const LocaleSettings german = locale::forTag("de-DE");
  if (s.find('.') != std::string_view::npos && s.find('/') == std::string_view::npos)
    if (auto d = datetime::parse(s, german)) return d;
  if (auto d = datetime::parse(s, locale::current())) return d;
  return datetime::parse(s, german);
}

void appendValueText(std::string& out, const Variant& value) {
  const Variant& v = value.deref();
  // Writes the text alone, without its type: Empty, Null and an empty string all add nothing, so
  // parseValue needs the type from its caller. Objects raise TypeMismatch.
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return;
    case VarType::Integer: appendInt(out, v.toInteger()); return;
    case VarType::Long: appendInt(out, v.toLong()); return;
    case VarType::Byte: appendInt(out, static_cast<int>(v.toByte())); return;
    case VarType::Error: appendInt(out, v.errorCode()); return;
    case VarType::Single: out += singleText(v.toSingle()); return;
    case VarType::Double: out += doubleText(v.toDouble()); return;
    case VarType::Currency: out += currencyText(v.toCurrency()); return;
    case VarType::Decimal: out += numtext::formatDecimal(v.toDecimal(), invariant()); return;
    case VarType::Date: appendDateText(out, v.toDate()); return;
    case VarType::String: out += v.stringRef(); return;
    case VarType::Boolean: out += v.toBool() ? "True" : "False"; return;
    default: raise(err::TypeMismatch);
  }
}

// The reverse of appendValueText for a known type. Empty and Null ignore the text; String takes it
// untouched, blanks included, while the other types trim it.
Variant parseValue(VarType type, std::string_view text) {
  switch (type) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Integer: return Variant(static_cast<int16_t>(parseWhole(text, INT16_MIN, INT16_MAX, numtext::ShortRadix::Int16)));
    case VarType::Long: return Variant(static_cast<int32_t>(parseWhole(text, INT32_MIN, INT32_MAX)));
    case VarType::Byte: return Variant(static_cast<uint8_t>(parseWhole(text, 0, 255)));
    case VarType::Error: return Variant(ErrorValue{static_cast<int32_t>(parseWhole(text, INT32_MIN, INT32_MAX))});
    case VarType::Single: {
      // The exact form of a single reads back as the same single.
      if (auto f = fromChars<float>(trimBlanks(text))) return Variant(*f);
      std::optional<double> d = parseDouble(text);
      if (!d) raise(err::TypeMismatch);
      const auto f = static_cast<float>(*d);
      if (std::isinf(f) && std::isfinite(*d)) raise(err::Overflow);
      return Variant(f);
    }
    case VarType::Double: {
      std::optional<double> d = parseDouble(text);
      if (!d) raise(err::TypeMismatch);
      return Variant(*d);
    }
    case VarType::Currency: {
      // Tried first because a double cannot keep all 19 digits of a large amount; forms such as
      // "1E3" take the way through the double.
      if (auto c = parseCurrencyExact(text)) return Variant(*c);
      std::optional<double> d = parseDouble(text);
      if (!d) raise(err::TypeMismatch);
      return Variant(Variant(*d).toCurrency());
    }
    case VarType::Decimal: {
      if (auto d = parseDecimalTolerant(text)) return Variant(*d);
      raise(err::TypeMismatch);
    }
    case VarType::Date: {
      if (auto d = parseDate(text)) return Variant(*d);
      raise(err::TypeMismatch);
    }
    case VarType::String: return Variant(std::string(text));
    case VarType::Boolean: return Variant(parseBool(text));
    default: raise(err::TypeMismatch);
  }
}

// ---- Channel ----

void Channel::openFd(int fd, bool writable) {
  // Takes over fd, which close or closeQuietly later closes. The old file is flushed and closed
  // first, so fd must not be the one already held.
  closeQuietly();
  struct stat st{};
  fileSize_ = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  fd_ = fd;
  open_ = true;
  writable_ = writable;
  pos_ = 0;
  wbuf_.clear();
  rlen_ = 0;
  rdata_ = nullptr;
}

void Channel::openMemory(std::string bytes, bool writable) {
  closeQuietly();
  memory_ = std::move(bytes);
  fd_ = -1;
  open_ = true;
  writable_ = writable;
  pos_ = 0;
  rlen_ = 0;
  rdata_ = nullptr;
}

void Channel::close() {
  if (!open_) return;
  try {
    // Unlike closeQuietly this reports a failed last write, yet closes the channel either way.
    // flush has dropped its bytes by then, so the second close does not try them again.
    flush();
  } catch (...) {
    closeQuietly();
    throw;
  }
  closeQuietly();
}

void Channel::closeQuietly() noexcept {
  if (!open_) return;
  if (fd_ >= 0) {
    try {
      flush();
    } catch (...) {
      wbuf_.clear();  // what could not be written out is lost, as the caller asked for no report
    }
    ::close(fd_);
  }
  fd_ = -1;
  open_ = false;
  writable_ = false;
  pos_ = 0;
  fileSize_ = 0;
  rlen_ = 0;
  rdata_ = nullptr;
}

void Channel::abandon() noexcept {
  // Emptied first, or closeQuietly would still write them out. Bytes flushed earlier stay in the
  // file.
  wbuf_.clear();
  closeQuietly();
}

void Channel::sync() {
  flush();
  if (fd_ >= 0 && ::fsync(fd_) != 0) raiseErrno(errno);
}

int64_t Channel::size() const noexcept {
  if (fd_ < 0) return static_cast<int64_t>(memory_.size());
  // Counts bytes still in the write buffer: a file of 100 bytes with 20 buffered from 90 on has
  // size 110.
  const int64_t pendingEnd = wbuf_.empty() ? 0 : wstart_ + static_cast<int64_t>(wbuf_.size());
  return std::max(fileSize_, pendingEnd);
}

void Channel::pwriteAll(int64_t at, const char* data, size_t n) {
  while (n > 0) {
    // pwrite may take only part of the data, so the loop offers the rest again. pos_ is left to
    // the caller.
    const ssize_t w = ::pwrite(fd_, data, n, static_cast<off_t>(at));
    if (w < 0) {
      if (errno == EINTR) continue;
      raiseErrno(errno);
    }
    data += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
}

void Channel::flush() {
  if (wbuf_.empty() || fd_ < 0) return;
  try {
    pwriteAll(wstart_, wbuf_.data(), wbuf_.size());
  } catch (...) {
    // Dropped on failure, so the error is raised once and a later flush or close does not repeat
    // the write.
    wbuf_.clear();
    throw;
  }
  fileSize_ = std::max(fileSize_, wstart_ + static_cast<int64_t>(wbuf_.size()));
  wbuf_.clear();
}

void Channel::write(std::string_view data) {
  if (!writable_) raise(err::BadFileMode);
  if (data.empty()) return;
  // In memory the string may also move when it grows, which would leave rdata_ pointing at freed
  // bytes.
  rlen_ = 0;  // the read-ahead may hold what is overwritten now
  const auto n = static_cast<int64_t>(data.size());
  if (fd_ < 0) {
    const auto at = static_cast<size_t>(pos_);
    if (at > memory_.size()) memory_.resize(at, '\0');
    // Overwrites what is there and appends the rest: 5 bytes at 8 in a text of 10 replace 2 and
    // leave 13.
    const size_t overlap = std::min(data.size(), memory_.size() - at);
    memory_.replace(at, overlap, data);
    pos_ += n;
    return;
  }
  // wbuf_ is one run without gaps starting at wstart_, so a write elsewhere sends it out first.
  if (!wbuf_.empty() && wstart_ + static_cast<int64_t>(wbuf_.size()) != pos_) flush();
  if (wbuf_.size() + data.size() > kBufferSize) {
    flush();
    if (data.size() >= kBufferSize) {  // large blocks go straight out
      pwriteAll(pos_, data.data(), data.size());
      pos_ += n;
      fileSize_ = std::max(fileSize_, pos_);
      return;
    }
  }
  if (wbuf_.empty()) wstart_ = pos_;
  wbuf_.append(data);
  pos_ += n;
}

// Makes sure that at least one byte at pos_ can be read from rdata_, at the offset pos_ - rstart_;
// false means the end.
bool Channel::fill(size_t want) {
  if (rlen_ > 0 && pos_ >= rstart_ && pos_ < rstart_ + rlen_) return true;
  if (fd_ < 0) {
    if (pos_ >= static_cast<int64_t>(memory_.size())) return false;
    rdata_ = memory_.data();
    rstart_ = 0;
    rlen_ = static_cast<int64_t>(memory_.size());
    return true;
  }
  // pread sees the file only, so buffered writes must be out before it.
  flush();
  if (rbuf_.empty()) rbuf_.resize(kBufferSize);
  // Small after an open or a jump (a record read here and there in a large archive), doubling
  // while reading goes on where the last read-ahead ended.
  const bool onward = rlen_ > 0 && pos_ == rstart_ + rlen_;
  // Reading straight on asks for 4, 8, 16, 32 and from then on 64 KiB. want can raise a single
  // request up to 64 KiB without changing that series.
  rahead_ = onward ? std::min(rahead_ * 2, kBufferSize) : kFirstReadAhead;
  const size_t ask = std::max(rahead_, std::min(want, kBufferSize));
  ssize_t got;
  do {
    got = ::pread(fd_, rbuf_.data(), ask, static_cast<off_t>(pos_));
  } while (got < 0 && errno == EINTR);
  if (got < 0) raiseErrno(errno);
  rlen_ = got;
  if (got == 0) return false;
  rdata_ = rbuf_.data();
  rstart_ = pos_;
  return true;
}

// The view points into the read window or scratch_ and holds only until the channel is next used.
// A line inside one window is not copied; one that spans several is put together in scratch_. A
// line end at the very end of the data does not start another, empty line.
bool Channel::readLine(std::string_view& line) {
  if (!open_ || pos_ >= size()) return false;
  bool spilled = false;
  scratch_.clear();
  while (fill()) {
    const char* begin = rdata_ + (pos_ - rstart_);
    const auto avail = static_cast<size_t>(rstart_ + rlen_ - pos_);
    const auto* nl = static_cast<const char*>(std::memchr(begin, '\n', avail));
    if (nl != nullptr) {
      const auto n = static_cast<size_t>(nl - begin);
      pos_ += static_cast<int64_t>(n) + 1;
      if (spilled) {
        scratch_.append(begin, n);
        line = scratch_;
      } else {
        line = std::string_view(begin, n);
      }
      // Cut after joining, so a CR LF pair split between two windows is handled as well.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    scratch_.append(begin, avail);
    spilled = true;
    pos_ += static_cast<int64_t>(avail);
  }
  line = scratch_;  // the last line without a line end
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::string Channel::read(size_t n) {
  std::string out;
  // Bounded by what remains, so a damaged length cannot reserve memory for bytes that do not
  // exist. The result may be shorter than asked.
  n = std::min(n, static_cast<size_t>(remaining()));
  out.reserve(n);
  while (out.size() < n) {
    const size_t want = n - out.size();
    const bool buffered = rlen_ > 0 && pos_ >= rstart_ && pos_ < rstart_ + rlen_;
    if (fd_ >= 0 && !buffered && want >= kBufferSize) {  // large blocks bypass the read-ahead
      // The direct read skips fill, so it has to write out pending bytes itself.
      flush();
      const size_t old = out.size();
      out.resize(old + want);
      ssize_t got;
      do {
        got = ::pread(fd_, out.data() + old, want, static_cast<off_t>(pos_));
      } while (got < 0 && errno == EINTR);
      if (got < 0) raiseErrno(errno);
      out.resize(old + static_cast<size_t>(got));
      pos_ += got;
      if (got == 0) break;
      continue;
    }
    if (!fill(want)) break;
    const auto avail = static_cast<size_t>(rstart_ + rlen_ - pos_);
    const size_t take = std::min(avail, n - out.size());
    out.append(rdata_ + (pos_ - rstart_), take);
    pos_ += static_cast<int64_t>(take);
  }
  return out;
}

}  // namespace zrv::stavik::record
