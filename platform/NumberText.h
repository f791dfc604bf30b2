// Numbers as text: the platform's forms for CStr and the readers behind CDbl/CLng of a text.
//
// The locale's decimal separator decides the user-facing form. Readers accept what the platform
// accepts: blanks around, a sign, thousands separators in the integer part, the decimal
// separator, an exponent with E or D, and "&H"/"&O" prefixes for hexadecimal and octal integers.
// The invariant forms ('.' as decimal point, no grouping) are for formats that must read the same
// everywhere.
#pragma once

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

// Parsed number: a double, or an integer when the text was "&H"/"&O" (which never overflows a
// double). Nothing when the text is not a number.
std::optional<double> parse(std::string_view text, const LocaleSettings& loc = locale::current());
std::optional<double> parseInvariant(std::string_view text);
// Decimal from text, exact to 28 digits.
std::optional<Decimal> parseDecimal(std::string_view text, const LocaleSettings& loc = locale::current());

// Banker's rounding to an integer (half to even), as the platform rounds when it converts.
double roundHalfEven(double v);

// Decimal arithmetic helpers used by conversions.
double decimalToDouble(const Decimal& d);
std::optional<Decimal> decimalFromDouble(double v);  // nothing when out of range

}  // namespace zrv::numtext
