// Numbers as text: the platform's forms for CStr and the readers behind CDbl/CLng of a text.
//
// The locale's decimal separator decides the user-facing form. Readers accept what the platform
// accepts: blanks around, a sign, thousands separators in the integer part, the decimal
// separator, an exponent with E or D, and "&H"/"&O" prefixes for hexadecimal and octal integers.
// The invariant forms ('.' as decimal point, no grouping) are for formats that must read the same
// everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Locale.h"
#include "platform/Variant.h"

namespace zrv::numtext {

// Up to 15 significant digits (7 for singles), no trailing zeros, "1E+20" and "1E-05" for large
// and small magnitudes, as CStr writes them.
std::string formatDouble(double v, const LocaleSettings& loc = locale::current());
std::string formatSingle(float v, const LocaleSettings& loc = locale::current());
std::string formatCurrency(Currency v, const LocaleSettings& loc = locale::current());
std::string formatDecimal(const Decimal& v, const LocaleSettings& loc = locale::current());
std::string formatDoubleInvariant(double v);

// How a "&H"/"&O" text of at most four hexadecimal digits (octal: a value up to &O177777) reads.
// Integer targets, and readers that mimic Val, take it as a 16-bit pattern ("&HFFFF" is -1); every
// other target takes its plain value ("&HFFFF" is 65535). Longer texts are 32-bit patterns for
// both ("&HFFFFFFFF" is -1); more than 32 bits overflow.
enum class ShortRadix : uint8_t { Plain, Int16 };

// The outcome of reading a number text: a value, no number at all (13 for a conversion), or a
// number too large for a double or a radix text beyond 32 bits (6).
struct Reading {
  enum Status : uint8_t { Number, NotANumber, Overflow };
  Status status = NotANumber;
  double value = 0;
  explicit operator bool() const noexcept { return status == Number; }
};
Reading read(std::string_view text, const LocaleSettings& loc = locale::current(),
             ShortRadix radix = ShortRadix::Plain);

// The same as an optional: nothing when the text is no number or too large.
std::optional<double> parse(std::string_view text, const LocaleSettings& loc = locale::current(),
                            ShortRadix radix = ShortRadix::Plain);
std::optional<double> parseInvariant(std::string_view text);

// Decimal from text, exact to 28 digits; a magnitude beyond the 96-bit mantissa is Overflow.
struct DecimalReading {
  Reading::Status status = Reading::NotANumber;
  Decimal value;
  explicit operator bool() const noexcept { return status == Reading::Number; }
};
DecimalReading readDecimal(std::string_view text, const LocaleSettings& loc = locale::current());
std::optional<Decimal> parseDecimal(std::string_view text, const LocaleSettings& loc = locale::current());

// Banker's rounding to an integer (half to even), as the platform rounds when it converts.
double roundHalfEven(double v);

// Decimal arithmetic helpers used by conversions.
double decimalToDouble(const Decimal& d);
std::optional<Decimal> decimalFromDouble(double v);  // nothing when out of range

}  // namespace zrv::numtext
