// Number conversion of the calculator: the tolerant number reader behind every text-to-number
// conversion of the library, and the few fixed text shapes in which numbers are written back.
//
// Reading is locale-independent on purpose: "," and "." both mark decimals, "EP"/"E+" and
// "EM"/"E-" split a text into mantissa and exponent (the forms the calculator's own tokens take),
// and whatever follows the leading number is ignored, so a text never fails to read. TEXT always
// writes "," (the form old files and scripts hold); SPACED and EXP are displays and use the user's
// decimal separator. The class holds no state: the static forms are the direct C++ entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_MathConvert : public Object {
  ZRV_OBJECT(cls_MathConvert)
 public:
  // The number a text denotes, 0 when it starts with none; the caller's text is not changed.
  double VALUE(const std::string& pExpression);
  // The general form with up to 15 significant digits and "," as decimal separator; with
  // pDigits >= 0 rounded first (halves to even) and, for pDigits > 0, filled up with zeros.
  std::string TEXT(double pValue, int32_t pDigits = -1);
  // A right-aligned column of exactly pLen characters ending in a blank, pDigits decimals.
  std::string SPACED(double pValue, int32_t pDigits = 2, int32_t pLen = 10);
  // Scientific notation of eight characters: "1.23E+04", "-1.2E-05".
  std::string EXP(double pValue);

  // Direct forms.
  // The reader: exponent markers first, then the leading number. Nested exponent markers are
  // followed up to kMaxDepth levels; a text that needs more reads as 0. Never gives NaN.
  static double read(std::string_view text);
  // The leading number alone (no marker split): blanks, tabs and line feeds skipped anywhere,
  // sign, digits with one "." or ",", exponent with E or D, or "&H"/"&O" integers.
  static double readPlain(std::string_view text);
  // The general text of a double with 15 significant digits and '.' as decimal point ("0.1",
  // "1E+20", "-1.5E-07"); "Infinity", "-Infinity" and "NaN" for values that are not finite.
  static std::string general(double v);
  static std::string text(double value, int32_t digits = -1);
  static std::string spaced(double value, int32_t digits = 2, int32_t len = 10);
  static std::string exp(double value);

  static constexpr int kMaxDepth = 64;
  // The longest text TEXT and SPACED build: 256 MiB, what the library's lists may reserve as well.
  // Asking for more decimals or a wider column raises 7 (Out of memory) before anything is built.
  static constexpr size_t kMaxText = size_t{1} << 28;
};

}  // namespace zrv::stavik
