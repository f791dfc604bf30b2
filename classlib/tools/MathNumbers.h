// Number primitives shared by the calculator and its number conversion.
//
// The calculator keeps every intermediate result as text, so a result has only the 15
// significant digits of its general text form and an exponent form is read back as mantissa
// times a power of ten. `passage` gives that value without building and re-reading the text on
// the common paths; it is exact: the value equals what the number reader gives for the text.
#pragma once

#include <cstddef>

namespace zrv::stavik::math {

// 10^k for 0 <= k <= 22 (all exact doubles).
double exactPow10(int k);
// 10^e as the reader computes it (std::pow), taken from a table for whole exponents.
double pow10(double e);
// mantissa x 10^exponent, the way the reader combines the parts of an exponent form; a zero
// mantissa gives 0 and a product that is not a number (0 x infinity) gives 0 too.
double scale10(double mantissa, double exponent);
// The general text of v with 15 significant digits and '.' as decimal point, as the platform
// writes a double ("0.333333333333333", "1E+20", "-1.5E-07"; "Infinity", "NaN"). buf needs 40
// bytes; returns the length.
size_t general15(double v, char* buf);

struct Passage {
  double value;       // the number the text reads back as
  bool exponentForm;  // the text holds an "E" (the only letter such a text can hold)
};
// A finite v after it was written as its general text and read again.
Passage passage(double v);

}  // namespace zrv::stavik::math
